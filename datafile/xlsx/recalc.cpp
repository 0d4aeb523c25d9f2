#include "datafile/xlsx/recalc.h"

#include <algorithm>
#include <array>

#include "datafile/xlsx/xml.h"

namespace meresszim::datafile {
namespace {

// A piece of markup [begin, end) replaced by `text`.
struct Splice {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::string text;
};

// `xml` with the splices, which lie in order and do not overlap, made.
std::string Spliced(std::string_view xml, const std::vector<Splice>& splices) {
  std::string out;
  out.reserve(xml.size());
  std::uint32_t cursor = 0;
  for (const Splice& splice : splices) {
    out.append(xml.substr(cursor, splice.begin - cursor));
    out += splice.text;
    cursor = splice.end;
  }
  out.append(xml.substr(cursor));
  return out;
}

// The end of the element whose end event `parse` reports and whose start tag ended at `tagEnd`.
std::uint32_t ElementEnd(const XmlParse& parse, std::uint32_t tagEnd) {
  return parse.Length() == 0 ? tagEnd : parse.At() + parse.Length();
}

std::string QualifiedName(XmlName name) {
  return name.prefix.empty() ? std::string(name.local)
                             : std::string(name.prefix) + ':' + std::string(name.local);
}

// The elements of local name `local` whose attributes `matches` holds for, left out. Such an
// element holds no element of the same name.
using AttributeTest = std::function<bool(const char**)>;
Outcome<std::string> WithoutElements(std::string_view xml, std::string_view local,
                                     const AttributeTest& matches) {
  std::vector<Splice> splices;
  std::optional<Splice> open;
  XmlParse parse;
  parse.onStart = [&](XmlName name, const char** attributes) {
    if (!open && name.local == local && matches(attributes)) {
      open = Splice{parse.At(), parse.At() + parse.Length(), {}};
    }
    return MaybeFailure();
  };
  parse.onEnd = [&](XmlName name) {
    if (open && name.local == local) {
      open->end = ElementEnd(parse, open->end);
      splices.push_back(*std::exchange(open, std::nullopt));
    }
    return MaybeFailure();
  };
  if (MaybeFailure failed = parse.Run(xml)) return *failed;
  return Spliced(xml, splices);
}

// The children of a workbook that come after its calculation properties.
constexpr std::array<std::string_view, 9> kAfterCalcPr = {
    "oleSize",       "customWorkbookViews", "pivotCaches",       "smartTagPr", "smartTagTypes",
    "webPublishing", "fileRecoveryPr",      "webPublishObjects", "extLst"};

// Where and how the calculation properties of a workbook ask for a full calculation on load.
class FullCalculation {
 public:
  explicit FullCalculation(XmlParse& parse) : parse_(parse) {}

  MaybeFailure Start(XmlName name, const char** attributes) {
    if (depth_++ == 0) {
      prefix_ = name.prefix.empty() ? "" : std::string(name.prefix) + ':';
    } else if (depth_ == 2 && name.local == "calcPr") {
      splice_ = CalcPrSplice(name, attributes);
    } else if (depth_ == 2 && !splice_ &&
               std::find(kAfterCalcPr.begin(), kAfterCalcPr.end(), name.local) !=
                   kAfterCalcPr.end()) {
      splice_ = NewCalcPr(parse_.At());
    }
    return std::nullopt;
  }

  MaybeFailure End(XmlName) {
    if (--depth_ == 0 && !splice_) splice_ = NewCalcPr(parse_.At());
    return std::nullopt;
  }

  std::vector<Splice> Splices() const {
    return splice_ && *splice_ ? std::vector<Splice>{**splice_} : std::vector<Splice>{};
  }

 private:
  Splice NewCalcPr(std::uint32_t at) const {
    return {at, at, '<' + prefix_ + "calcPr fullCalcOnLoad=\"1\"/>"};
  }

  // The attribute added, or its value set; nothing when it asks already.
  std::optional<Splice> CalcPrSplice(XmlName name, const char** attributes) const {
    const std::optional<std::string_view> value = Attribute(attributes, kAttribute);
    if (value == "1" || value == "true") return std::nullopt;
    if (value) return ValueSplice();
    const std::uint32_t nameEnd =
        parse_.At() + 1 + static_cast<std::uint32_t>(QualifiedName(name).size());
    return Splice{nameEnd, nameEnd, ' ' + std::string(kAttribute) + "=\"1\""};
  }

  // The attribute's value in the start tag, between its quotes, set to 1.
  std::optional<Splice> ValueSplice() const {
    const auto value = AttributeValueIn(parse_.Tag(), kAttribute);
    if (!value) return std::nullopt;
    return Splice{parse_.At() + static_cast<std::uint32_t>(value->first),
                  parse_.At() + static_cast<std::uint32_t>(value->second), "1"};
  }

  static constexpr std::string_view kAttribute = "fullCalcOnLoad";

  XmlParse& parse_;
  int depth_ = 0;
  std::string prefix_;
  // Set once the place is known: the splice, or nothing when the workbook asks already.
  std::optional<std::optional<Splice>> splice_;
};

// Finds the cached values <v> of the cells that hold a formula <f>.
class FormulaValues {
 public:
  explicit FormulaValues(XmlParse& parse) : parse_(parse) {}

  MaybeFailure Start(XmlName name, const char**) {
    if (name.local == "c") {
      inCell_ = true;
      formula_ = false;
      value_.reset();
    } else if (inCell_ && name.local == "f") {
      formula_ = true;
    } else if (inCell_ && name.local == "v") {
      value_ = Splice{parse_.At(), parse_.At() + parse_.Length(), {}};
    }
    return std::nullopt;
  }

  MaybeFailure End(XmlName name) {
    if (inCell_ && name.local == "v" && value_) {
      value_->end = ElementEnd(parse_, value_->end);
    } else if (name.local == "c") {
      if (formula_ && value_) splices_.push_back(*value_);
      inCell_ = false;
    }
    return std::nullopt;
  }

  const std::vector<Splice>& Splices() const { return splices_; }

 private:
  XmlParse& parse_;
  bool inCell_ = false;
  bool formula_ = false;
  std::optional<Splice> value_;
  std::vector<Splice> splices_;
};

// Runs `Edit` (FullCalculation or FormulaValues) over `xml` and makes its splices.
template <typename Edit>
Outcome<std::string> Edited(std::string_view xml) {
  XmlParse parse;
  Edit edit(parse);
  parse.onStart = [&](XmlName name, const char** attributes) {
    return edit.Start(name, attributes);
  };
  parse.onEnd = [&](XmlName name) { return edit.End(name); };
  if (MaybeFailure failed = parse.Run(xml)) return *failed;
  return Spliced(xml, edit.Splices());
}

// Adds the edit of part `name` that `edit` makes of its content; none when there is no such part.
MaybeFailure AddEdit(std::vector<PartEdit>& edits, const PartReader& read, const std::string& name,
                     const std::function<Outcome<std::string>(std::string_view)>& edit) {
  Outcome<std::optional<std::string>> xml = read(name);
  if (!xml.ok()) return xml.failure();
  if (!xml.value()) return std::nullopt;
  Outcome<std::string> edited = edit(*xml.value());
  if (!edited.ok()) return edited.failure();
  edits.push_back({name, std::move(edited.value())});
  return std::nullopt;
}

constexpr std::string_view kContentTypesName = "[Content_Types].xml";

// The edits that take the calculation chain `chain` out of the package.
MaybeFailure AddChainRemoval(std::vector<PartEdit>& edits, const PartReader& read,
                             const RecalculationParts& parts, const std::string& chain) {
  edits.push_back({chain, std::nullopt});
  const auto relationship = [](std::string_view xml) {
    return WithoutElements(xml, "Relationship", [](const char** attributes) {
      const std::string_view type = Attribute(attributes, "Type").value_or("");
      return type.substr(type.rfind('/') + 1) == "calcChain";
    });
  };
  const auto override = [&chain](std::string_view xml) {
    return WithoutElements(xml, "Override", [&chain](const char** attributes) {
      return SamePartName(Attribute(attributes, "PartName").value_or(""), '/' + chain);
    });
  };
  if (MaybeFailure failed = AddEdit(edits, read, parts.workbookRelationships, relationship)) {
    return failed;
  }
  return AddEdit(edits, read, std::string(kContentTypesName), override);
}

}  // namespace

Outcome<std::string> WithFullCalculationOnLoad(std::string_view workbook) {
  return Edited<FullCalculation>(workbook);
}

Outcome<std::string> WithoutCachedFormulaValues(std::string_view sheet) {
  return Edited<FormulaValues>(sheet);
}

Outcome<std::vector<PartEdit>> RecalculationEdits(const PartReader& read,
                                                  const RecalculationParts& parts) {
  std::vector<PartEdit> edits;
  if (MaybeFailure failed = AddEdit(edits, read, parts.workbook, WithFullCalculationOnLoad)) {
    return *failed;
  }
  for (const std::string& sheet : parts.otherSheets) {
    if (MaybeFailure failed = AddEdit(edits, read, sheet, WithoutCachedFormulaValues))
      return *failed;
  }
  if (parts.calcChain) {
    if (MaybeFailure failed = AddChainRemoval(edits, read, parts, *parts.calcChain)) return *failed;
  }
  return edits;
}

}  // namespace meresszim::datafile
