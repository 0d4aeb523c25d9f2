// The workbook's XML parts that tell the way to the design sheet, and that sheet's cells.

#include "datafile/xlsx/sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "datafile/xlsx/xml.h"

#include "text/exact_number.h"

namespace meresszim::datafile {
namespace {

// The text of a string item (<si> or <is>): its <t> elements, without phonetic runs.
class StringItem {
 public:
  // Counts rPh elements rather than setting a flag, so text is taken up again only once the
  // outermost one has closed. A <t> inside one is passed over: an item with <t>AB</t> and
  // <rPh><t>xy</t></rPh> gives "AB".
  void Start(XmlName name) {
    if (name.local == "rPh") ++phonetic_;
    if (name.local == "t" && phonetic_ == 0) inText_ = true;
  }
  void End(XmlName name) {
    if (name.local == "rPh") --phonetic_;
    if (name.local == "t") inText_ = false;
  }
  void Text(std::string_view text) {
    if (inText_) text_ += text;
  }
  // Hands the text over and leaves the item empty, so one StringItem serves string after string
  // without carrying text across.
  std::string Take() { return std::exchange(text_, {}); }

 private:
  int phonetic_ = 0;
  bool inText_ = false;
  std::string text_;
};

}  // namespace

// Files each relationship three ways: by id, by type and in document order. One that lacks Id,
// Target or Type fails the whole part.
Outcome<Relationships> ParseRelationships(std::string_view xml) {
  Relationships relationships;
  XmlParse parse;
  parse.onStart = [&](XmlName name, const char** attributes) -> MaybeFailure {
    if (name.local != "Relationship") return std::nullopt;
    const auto id = Attribute(attributes, "Id");
    const auto target = Attribute(attributes, "Target");
    const auto type = Attribute(attributes, "Type");
    if (!id || !target || !type) return BadPart();
    // Keeps only what follows the type's last slash: ".../relationships/worksheet" becomes
    // "worksheet". Without a slash rfind gives npos, npos + 1 wraps to 0, and the whole type is
    // kept.
    Relationship relationship{std::string(type->substr(type->rfind('/') + 1)),
                              std::string(*target)};
    relationships.byId.emplace(*id, relationship);
    relationships.byType.emplace(relationship.type, relationship.target);
    // The move has to come last, because the two lines above still read from `relationship`.
    relationships.all.push_back(std::move(relationship));
    return std::nullopt;
  };
  if (MaybeFailure failed = parse.Run(xml)) return *failed;
  return relationships;
}

Outcome<std::vector<ListedSheet>> ParseSheetList(std::string_view xml) {
  std::vector<ListedSheet> sheets;
  XmlParse parse;
  parse.onStart = [&](XmlName name, const char** attributes) -> MaybeFailure {
    if (name.local != "sheet" || !InMainNamespace(name)) return std::nullopt;
    const auto id = Attribute(attributes, "id");
    if (!id) return BadPart();
    // A sheet without a state counts as visible; just the two hidden states make it otherwise.
    const std::string_view state = Attribute(attributes, "state").value_or("visible");
    sheets.push_back({std::string(Attribute(attributes, "name").value_or("")), std::string(*id),
                      state != "hidden" && state != "veryHidden"});
    return std::nullopt;
  };
  if (MaybeFailure failed = parse.Run(xml)) return *failed;
  return sheets;
}

Outcome<std::vector<std::string>> ParseSharedStrings(std::string_view xml) {
  std::vector<std::string> strings;
  StringItem item;
  XmlParse parse;
  parse.onStart = [&](XmlName name, const char**) {
    item.Start(name);
    return MaybeFailure();
  };
  parse.onEnd = [&](XmlName name) {
    item.End(name);
    // Every <si> adds an entry, even an empty one: cells refer to shared strings by position, so
    // leaving one out would shift all that follow.
    if (name.local == "si") strings.push_back(item.Take());
    return MaybeFailure();
  };
  parse.onText = [&](std::string_view text) { item.Text(text); };
  if (MaybeFailure failed = parse.Run(xml)) return *failed;
  return strings;
}

// The words start with a one-byte lower-case "a", which NoFormulaValue swaps for a capital when
// they open a sentence; keep that first letter if the wording changes.
std::string SheetWords(const std::string& name) {
  return name.empty() ? "a munkalap" : "a(z) „" + name + "” munkalap";
}

// Searches from the bottom for the last row that counts, as a number from 0. A row counts if a
// cell is not blank, or if it has no cells and no attributes besides its number and span. Rows of
// blank cells, or empty rows that carry formatting, are passed over. With no such row the result
// is 0, the same as when only the first row counts.
std::int32_t LastCaseRow(const XlsxSheet& sheet) {
  for (auto row = sheet.rows.rbegin(); row != sheet.rows.rend(); ++row) {
    const auto first = sheet.cells.begin() + row->firstCell;
    const bool holdsValue = std::any_of(first, first + row->cellCount, [](const XlsxCell& cell) {
      return cell.kind != XlsxValue::Kind::Blank;
    });
    if (holdsValue || (row->cellCount == 0 && !row->formatted)) return row->row;
  }
  return 0;
}

std::string CellReference(std::int32_t row, std::int32_t column) {
  std::string letters;
  // Column letters have no zero digit, hence the n - 1 at each step. Column 27 gives n = 28: 27 %
  // 26 = 1 is 'B', then n = 27 / 26 = 1 gives 'A', so row 4, column 27 is "AB5".
  for (std::int32_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(row + 1);
}

// The inverse of CellReference: "AB5" gives 1 * 26 + 2 = 28, so column 27, and row 4. Lower-case
// letters and "$" are refused.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseCellReference(std::string_view ref) {
  std::int64_t column = 0;
  std::size_t at = 0;
  for (; at < ref.size() && ref[at] >= 'A' && ref[at] <= 'Z'; ++at) {
    column = column * 26 + (ref[at] - 'A' + 1);
    // Checked at each letter, so a long run of letters stops here before the sum can overflow.
    if (column > kSheetColumns) return std::nullopt;
  }
  std::int32_t row = 0;
  const char* end = ref.data() + ref.size();
  // `row` stays 0 when no digits follow or the number does not fit, so row < 1 refuses those cases
  // as well as zero and negative numbers. Comparing the end pointer refuses anything after the
  // digits.
  if (at == 0 || std::from_chars(ref.data() + at, end, row).ptr != end || row < 1 ||
      row > kSheetRows) {
    return std::nullopt;
  }
  return std::pair{row - 1, static_cast<std::int32_t>(column - 1)};
}

namespace {

// Reads the design sheet's rows and cells.
class SheetReading {
 public:
  // The shared strings must already be in sheet.texts here: their count is taken now, before the
  // sheet's own texts are appended behind them.
  SheetReading(XlsxSheet& sheet, XmlParse& parse, std::string words)
      : sheet_(sheet), sharedCount_(sheet.texts.size()), parse_(parse), words_(std::move(words)) {
    // Style 0 is the empty one, for cells without an s attribute. The list and the map must stay
    // in step: the map's number is the place in the list.
    sheet_.styles.emplace_back();
    styles_.emplace(std::string(), 0);
  }

  // Only the worksheet's own elements in the sheet's namespace count, each where it belongs: a
  // dimension or row of another namespace, or one standing elsewhere, is markup like any other.
  MaybeFailure Start(XmlName name, const char** attributes) {
    // Counted before any return, since End counts down for every element; skipping one here would
    // put all later depths off.
    const int depth = ++depth_;
    if (inCell_) {
      // Only direct children of the cell are noted as its value or formula, while elements at any
      // depth go to item_, as an inline string's <t> stands deeper.
      if (depth == kValueDepth && InMainNamespace(name)) NoteCellPart(name.local);
      item_.Start(name);
      return std::nullopt;
    }
    if (!InMainNamespace(name)) return std::nullopt;
    if (depth == kWorksheetDepth) {
      inWorksheet_ = name.local == "worksheet";
    } else if (depth == kDataDepth && inWorksheet_ && name.local == "sheetData") {
      // dataEnd is set when the first sheetData closes, so a value other than 0 here means a
      // second table.
      if (sheet_.dataEnd != 0) return BadSheet("több táblázatot tartalmaz");
      sheet_.prefix = name.prefix.empty() ? "" : std::string(name.prefix) + ":";
      sheet_.dataBegin = parse_.At();
      sheet_.dataTagEnd = parse_.At() + parse_.Length();
      inData_ = true;
    } else if (depth == kDataDepth && inWorksheet_ && name.local == "dimension" &&
               !sheet_.dimension) {
      NoteDimension();
    } else if (depth == kRowDepth && inData_ && name.local == "row") {
      return StartRow(attributes);
    } else if (depth == kCellDepth && inRow_ && name.local == "c") {
      return StartCell(attributes);
    }
    return std::nullopt;
  }

  MaybeFailure End(XmlName name) {
    // The depth before counting down is the one Start saw for the same element, so each flag is
    // cleared by the element that set it.
    const int depth = depth_--;
    if (inCell_ && depth == kCellDepth) return EndCell();
    if (inCell_) {
      if (depth == kValueDepth) inValue_ = false;
      item_.End(name);
    } else if (inRow_ && depth == kRowDepth) {
      EndRow();
    } else if (inData_ && depth == kDataDepth) {
      EndElement(sheet_.dataTagEnd, sheet_.dataCloseBegin, sheet_.dataEnd);
      inData_ = false;
    }
    return std::nullopt;
  }

  void Text(std::string_view text) {
    // The text goes to both collectors; CellValue later picks one by the cell's type.
    if (inValue_) value_ += text;
    if (inCell_) item_.Text(text);
  }

 private:
  // How deep in the sheet's markup each of its elements stands.
  static constexpr int kWorksheetDepth = 1;
  static constexpr int kDataDepth = 2;  // sheetData and dimension
  static constexpr int kRowDepth = 3;
  static constexpr int kCellDepth = 4;
  static constexpr int kValueDepth = 5;

  void NoteCellPart(std::string_view local) {
    // inValue_ lasts until the element closes, hasValue_ until the next cell begins, so an empty
    // <v> can be told from none at all.
    if (local == "v") inValue_ = hasValue_ = true;
    if (local == "f") hasFormula_ = true;
  }

  // A formula whose value the file does not hold, as libraries that cannot calculate write one:
  // the cell's value is not known, nor whether its row is a case.
  bool FormulaWithoutValue() const {
    // An inline string takes its value from item_, not from <v>. An empty <v> is a known value
    // only for type "str", where a formula may yield an empty text.
    if (!hasFormula_ || type_ == "inlineStr") return false;
    return !hasValue_ || (value_.empty() && type_ != "str");
  }

  Failure NoFormulaValue(const XlsxCell& cell) const {
    return BadArgument("A" + words_.substr(1) + ' ' +
                       CellReference(sheet_.rows.back().row, cell.column) +
                       " cellájában képlet áll, amelynek az értékét a fájl nem tárolja (így írja "
                       "a képleteket például a Python openpyxl könyvtára). Nyissa meg és mentse "
                       "el a fájlt egy táblázatkezelőben, hogy a képletek értéke is bekerüljön, "
                       "és utána próbálja újra.");
  }

  Failure BadSheet(std::string_view what) const {
    return NotDataFile(words_ + ' ' + std::string(what));
  }

  // The place of the ref attribute's value as written, within the start tag.
  void NoteDimension() {
    const std::string_view tag = parse_.Tag();
    const auto value = AttributeValueIn(tag, "ref");
    if (!value) return;
    // AttributeValueIn counts from the start of the tag, so the tag's own place is added. For
    // <dimension ref="A1:C9"/> at 200 the value runs from 16 to 21 in the tag, so from 216 to 221
    // in the markup.
    sheet_.dimension =
        XlsxSheet::Dimension{parse_.At() + static_cast<std::uint32_t>(value->first),
                             parse_.At() + static_cast<std::uint32_t>(value->second),
                             std::string(tag.substr(value->first, value->second - value->first))};
  }

  // Whether a row's start tag has more than its number and the span of its cells.
  static bool Formatted(const char** attributes) {
    // The array alternates names and values and ends with a null, hence steps of two.
    for (const char** at = attributes; *at != nullptr; at += 2) {
      const std::string_view name = *at;
      if (name != "r" && name != "spans") return true;
    }
    return false;
  }

  MaybeFailure StartRow(const char** attributes) {
    // A row without a number follows the one before it: after r="5", stored as 4, it becomes 5.
    // The file counts from 1, the sheet's rows from 0.
    std::int32_t row = sheet_.rows.empty() ? 0 : sheet_.rows.back().row + 1;
    if (const auto r = Attribute(attributes, "r")) {
      const char* end = r->data() + r->size();
      if (std::from_chars(r->data(), end, row).ptr != end || row < 1 || row > kSheetRows) {
        return BadSheet("egyik sorának sorszáma hibás");
      }
      --row;
    }
    // Equal numbers are refused too, so row numbers strictly increase.
    if (!sheet_.rows.empty() && row <= sheet_.rows.back().row)
      return BadSheet("sorai vagy cellái nem sorrendben állnak");
    // Reached only by a row without its own number that follows the last row allowed; a written
    // number was checked above.
    if (row >= kSheetRows) return TooMuchData();
    XlsxRow& added = sheet_.rows.emplace_back();
    added.row = row;
    added.formatted = Formatted(attributes);
    added.begin = parse_.At();
    added.tagEnd = parse_.At() + parse_.Length();
    // All rows' cells lie in one vector; a row owns the cellCount cells from firstCell on, counted
    // when the row ends.
    added.firstCell = static_cast<std::uint32_t>(sheet_.cells.size());
    inRow_ = true;
    return std::nullopt;
  }

  void EndRow() {
    XlsxRow& row = sheet_.rows.back();
    row.cellCount = static_cast<std::uint32_t>(sheet_.cells.size()) - row.firstCell;
    EndElement(row.tagEnd, row.closeBegin, row.end);
    inRow_ = false;
  }

  // The end of an element whose start tag ended at tagEnd: where its end tag begins and ends.
  void EndElement(std::uint32_t tagEnd, std::uint32_t& closeBegin, std::uint32_t& end) const {
    // A length of 0 at the end event marks an element without an end tag, so both places fall on
    // its start tag's end. <row r="3"/> at 100 gives 112 for both; <row r="3"></row> gives 111 and
    // 117.
    const bool closesItself = parse_.Length() == 0;
    closeBegin = closesItself ? tagEnd : parse_.At();
    end = closesItself ? tagEnd : parse_.At() + parse_.Length();
  }

  MaybeFailure StartCell(const char** attributes) {
    const XlsxRow& row = sheet_.rows.back();
    const std::uint32_t inRow = static_cast<std::uint32_t>(sheet_.cells.size()) - row.firstCell;
    // The first cell of a row starts at column 0; cells.back() would then belong to an earlier
    // row, or not exist.
    std::int32_t column = inRow == 0 ? 0 : sheet_.cells.back().column + 1;
    if (const auto r = Attribute(attributes, "r")) {
      const auto place = ParseCellReference(*r);
      if (!place) return TooMuchData();
      if (place->first != row.row)
        return BadSheet("egyik cellájának helye nem abban a sorban van, ahol a cella áll");
      column = place->second;
    }
    if (inRow > 0 && column <= sheet_.cells.back().column)
      return BadSheet("sorai vagy cellái nem sorrendben állnak");
    // Together with the order check this keeps the column in range before it is narrowed to 16
    // bits.
    if (column >= kSheetColumns) return TooMuchData();
    XlsxCell& cell = sheet_.cells.emplace_back();
    cell.column = static_cast<std::uint16_t>(column);
    cell.begin = parse_.At();
    cellTagEnd_ = parse_.At() + parse_.Length();
    cell.style = StyleOf(Attribute(attributes, "s").value_or(""));
    type_ = std::string(Attribute(attributes, "t").value_or("n"));
    // These members are shared by all cells, so what the previous one left is cleared, including
    // text item_ collected but CellValue did not take.
    value_.clear();
    hasValue_ = false;
    hasFormula_ = false;
    item_.Take();
    inCell_ = true;
    return std::nullopt;
  }

  // The style's place among the sheet's styles, which a new one joins: a sheet has few.
  std::uint32_t StyleOf(std::string_view style) {
    // The number offered is the next free place. Cells with styles "3", none, "3" and "7" get 1,
    // 0, 1 and 2.
    const auto [at, isNew] =
        styles_.try_emplace(std::string(style), static_cast<std::uint32_t>(sheet_.styles.size()));
    if (isNew) sheet_.styles.push_back(at->first);
    return at->second;
  }

  // A text of the sheet's own, added to its texts.
  XlsxValue OwnText(std::string text) {
    // Appended after the shared strings, whose indexes therefore stay valid.
    sheet_.texts.push_back(std::move(text));
    return Text(sheet_.texts.size() - 1);
  }

  static XlsxValue Text(std::size_t index) {
    return XlsxValue{0, static_cast<std::uint32_t>(index), XlsxValue::Kind::Text};
  }

  MaybeFailure EndCell() {
    XlsxCell& cell = sheet_.cells.back();
    std::uint32_t closeBegin = 0;
    EndElement(cellTagEnd_, closeBegin, cell.end);
    inCell_ = false;
    // Must precede CellValue, which would turn the missing value into an empty one without an
    // error.
    if (FormulaWithoutValue()) return NoFormulaValue(cell);
    Outcome<XlsxValue> value = CellValue();
    if (!value.ok()) return value.failure();
    cell.kind = value.value().kind;
    // Numbers and texts go to separate vectors in cell order, and other cells add to neither. A
    // cell's value is found by counting the earlier cells of its kind: after number, empty, text,
    // a further number is the second in numbers.
    if (cell.kind == XlsxValue::Kind::Number) sheet_.numbers.push_back(value.value().number);
    if (cell.kind == XlsxValue::Kind::Text) sheet_.cellTexts.push_back(value.value().text);
    return std::nullopt;
  }

  Outcome<XlsxValue> CellValue() {
    if (type_ == "inlineStr") return OwnText(item_.Take());
    if (value_.empty()) return XlsxValue{};
    if (type_ == "s") {
      std::size_t index = 0;
      const char* end = value_.data() + value_.size();
      // Compared with the shared count, not with texts.size(), which grows: with 3 shared strings,
      // "3" is refused even after a text of the sheet's own took that place.
      if (std::from_chars(value_.data(), end, index).ptr != end || index >= sharedCount_) {
        return BadSheet("egyik cellája olyan szövegre hivatkozik, amely nincs a munkafüzetben");
      }
      return Text(index);
    }
    if (type_ == "n" || type_ == "b") {
      const std::optional<double> number = NumberOfText(value_);
      if (!number || !std::isfinite(*number)) return BadSheet("egyik cellájában hibás szám áll");
      return XlsxValue{*number, 0, XlsxValue::Kind::Number};
    }
    // Strings of formulas, errors and dates written as text.
    return OwnText(value_);
  }

  XlsxSheet& sheet_;
  std::size_t sharedCount_;
  XmlParse& parse_;
  std::string words_;  // how the messages name the sheet
  std::unordered_map<std::string, std::uint32_t> styles_;
  int depth_ = 0;
  bool inWorksheet_ = false;
  bool inData_ = false;
  bool inRow_ = false;
  bool inCell_ = false;
  bool inValue_ = false;
  bool hasValue_ = false;
  bool hasFormula_ = false;
  // Kept from the start tag because the end event reports only the end tag's place.
  std::uint32_t cellTagEnd_ = 0;
  std::string type_;
  std::string value_;
  StringItem item_;
};

}  // namespace

Outcome<XlsxSheet> ParseSheet(const std::function<Outcome<std::string_view>()>& next,
                              std::vector<std::string> shared, const std::string& name) {
  XlsxSheet sheet;
  // Must come before SheetReading is made, which counts these texts as the shared ones.
  sheet.texts = std::move(shared);
  XmlParse parse;
  SheetReading reading(sheet, parse, SheetWords(name));
  parse.onStart = [&](XmlName name, const char** attributes) {
    return reading.Start(name, attributes);
  };
  parse.onEnd = [&](XmlName name) { return reading.End(name); };
  parse.onText = [&](std::string_view text) { reading.Text(text); };
  std::uint64_t length = 0;
  const MaybeFailure failed = parse.Run([&]() -> Outcome<std::string_view> {
    Outcome<std::string_view> piece = next();
    // Counts the bytes as the parser draws them, since the markup is never held whole here.
    if (piece.ok()) length += piece.value().size();
    return piece;
  });
  if (failed) return *failed;
  // Still 0 when no sheetData stood directly in a worksheet element of the main namespace.
  if (sheet.dataEnd == 0) return NotDataFile(SheetWords(name) + " nem táblázat");
  sheet.length = static_cast<std::uint32_t>(length);  // a part's limit keeps it within 32 bits
  return sheet;
}

}  // namespace meresszim::datafile
