// Writing a .sav or .dta file: ReadStat's writer puts the bytes into memory; the variables of the
// file as read get back what their Source kept, new ones the writer's defaults.

#include <readstat.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <map>
#include <memory>

#include "datafile/stats/file.h"
#include "datafile/stats/names.h"
#include "datafile/stats/sav_marks.h"
#include "datafile/text_encoding.h"
#include "text/exact_number.h"

namespace meresszim::datafile {
namespace {

using WriterHandle = std::unique_ptr<readstat_writer_t, decltype(&readstat_writer_free)>;

ssize_t WriteOutput(const void* data, std::size_t size, void* context) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
  return static_cast<ssize_t>(size);
}

std::string NumberText(double value) { return ShortestText(value); }

std::string FormatName(StatsKind kind) { return kind == StatsKind::Sav ? ".sav" : ".dta"; }

// Why a name or text is refused in a file whose text is in `codePage`, named as Windows names
// its code pages ("Windows-1250", not iconv's "WINDOWS-1250").
std::string NotInCodePage(const StatsCodePage& codePage) {
  const std::string windows = "WINDOWS-";
  std::string name = codePage.encoding;
  if (name.starts_with(windows)) name.replace(0, windows.size(), "Windows-");
  return "olyan karaktert tartalmaz, amely a fájl " + name + " kódolásában nem írható";
}

// How one variable is written.
struct Column {
  const StatsVariable* kept = nullptr;  // of the file as read; null for a new variable
  std::int32_t read = Origin::kNew;     // its column as read
  bool isText = false;
  bool strL = false;  // a .dta long string
  std::size_t width = 0;
  std::string format;  // the display format; empty for the writer's own
  readstat_variable_t* variable = nullptr;
};

// A name or text as the file holds it: in its code page when it has one; nothing when that code
// page has no place for one of its characters.
std::optional<std::string> FileText(const std::optional<StatsCodePage>& codePage,
                                    const std::string& text) {
  if (!codePage) return text;
  return Utf8ToCodePage(text, codePage->encoding);
}

// The text a cell of a string variable is written with, as UTF-8; empty for a blank cell.
std::string CellText(const Table& table, const Origin& origin, std::int32_t var,
                     std::int32_t caseNo) {
  if (std::optional<std::string> text = origin.Text(var, caseNo)) return *text;
  const double value = table.Get(var, caseNo);
  return IsBlankCell(value) ? std::string() : NumberText(value);
}

// The width a string variable of the file as read was declared with: in a .sav file that of its
// "A" format, which has to match the variable's own.
std::size_t DeclaredWidth(StatsKind kind, const StatsVariable& kept) {
  if (kind == StatsKind::Sav && kept.format.size() > 1 && kept.format[0] == 'A') {
    std::size_t width = 0;
    const char* end = kept.format.data() + kept.format.size();
    if (std::from_chars(kept.format.data() + 1, end, width).ptr == end) return width;
  }
  return kept.width;
}

std::vector<Column> PlanColumns(StatsKind kind, const Table& table, const Origin& origin,
                                const StatsSource* source,
                                const std::optional<StatsCodePage>& codePage) {
  std::vector<Column> columns(static_cast<std::size_t>(table.vars()));
  for (std::int32_t var = 1; var <= table.vars(); ++var) {
    Column& column = columns[var - 1];
    column.read = origin.Column(var);
    if (source != nullptr && column.read != Origin::kNew) {
      column.kept = &source->variables[static_cast<std::size_t>(column.read)];
      column.isText = column.kept->isText;
      column.strL = column.kept->strL;
      column.format = column.kept->format;
      if (column.isText) column.width = DeclaredWidth(kind, *column.kept);
    }
    for (std::int32_t caseNo = 1; caseNo <= table.cases() && !column.isText; ++caseNo) {
      column.isText = origin.Text(var, caseNo).has_value();
    }
    if (!column.isText || column.strL) continue;
    std::size_t needed = 1;
    for (std::int32_t caseNo = 1; caseNo <= table.cases(); ++caseNo) {
      const std::string text = CellText(table, origin, var, caseNo);
      needed = std::max(needed, FileText(codePage, text).value_or(text).size());
    }
    if (needed <= column.width) continue;
    column.width = needed;
    if (kind == StatsKind::Sav) column.format = std::string("A").append(std::to_string(needed));
  }
  return columns;
}

class StatsWriter {
 public:
  StatsWriter(StatsKind kind, const Table& table, const Origin& origin)
      : kind_(kind),
        table_(table),
        origin_(origin),
        source_(origin.Own<StatsSource>()),
        writer_(readstat_writer_init(), readstat_writer_free) {
    if (source_ != nullptr && source_->kind != kind) source_ = nullptr;
    if (source_ != nullptr) codePage_ = source_->codePage;
  }

  Outcome<std::string> Write() {
    if (MaybeFailure refused = EncodeNames()) return *refused;
    readstat_set_data_writer(writer_.get(), WriteOutput);
    if (source_ != nullptr) KeepFileInfo(source_->info);
    std::vector<Column> columns = PlanColumns(kind_, table_, origin_, source_, codePage_);
    for (std::int32_t var = 1; var <= table_.vars(); ++var) AddVariable(var, columns[var - 1]);
    AddLongTexts(columns);
    readstat_error_t error =
        kind_ == StatsKind::Sav
            ? readstat_begin_writing_sav(writer_.get(), &bytes_, table_.cases())
            : readstat_begin_writing_dta(writer_.get(), &bytes_, table_.cases());
    if (error != READSTAT_OK) return WriteFailure(error);
    for (std::int32_t caseNo = 1; caseNo <= table_.cases(); ++caseNo) {
      error = readstat_begin_row(writer_.get());
      if (error != READSTAT_OK) return RowFailure(error);
      for (std::int32_t var = 1; var <= table_.vars(); ++var) {
        error = InsertCell(columns[var - 1], var, caseNo);
        if (error != READSTAT_OK) return CellFailure(error, var, caseNo);
      }
      error = readstat_end_row(writer_.get());
      if (error != READSTAT_OK) return WriteFailure(error);
    }
    error = readstat_end_writing(writer_.get());
    if (error != READSTAT_OK) return RowFailure(error);
    if (kind_ == StatsKind::Sav && !MarkSav()) return WriteFailure(READSTAT_ERROR_WRITE);
    return std::move(bytes_);
  }

 private:
  MaybeFailure EncodeNames() {
    for (std::int32_t var = 1; var <= table_.vars(); ++var) {
      std::optional<std::string> name = FileText(codePage_, table_.Name(var));
      if (!name) return NameFailure(kind_, table_, var, NotInCodePage(*codePage_));
      names_.push_back(std::move(*name));
    }
    return std::nullopt;
  }

  // The writer names itself as the file's product, and marks every .sav as UTF-8.
  bool MarkSav() {
    if (!MarkSavProduct(bytes_)) return false;
    return !codePage_ || MarkSavCodePage(bytes_, codePage_->number);
  }

  void KeepFileInfo(const StatsFileInfo& info) {
    if (info.version != 0) {
      readstat_writer_set_file_format_version(writer_.get(),
                                              static_cast<std::uint8_t>(info.version));
    }
    if (kind_ == StatsKind::Sav) {
      readstat_writer_set_compression(writer_.get(),
                                      static_cast<readstat_compress_t>(info.compression));
    }
    readstat_writer_set_file_label(writer_.get(), info.fileLabel.c_str());
    for (const std::string& note : info.notes) readstat_add_note(writer_.get(), note.c_str());
  }

  void AddVariable(std::int32_t var, Column& column) {
    const readstat_type_t type = column.strL     ? READSTAT_TYPE_STRING_REF
                                 : column.isText ? READSTAT_TYPE_STRING
                                                 : READSTAT_TYPE_DOUBLE;
    column.variable =
        readstat_add_variable(writer_.get(), names_[var - 1].c_str(), type, column.width);
    if (column.kept == nullptr) {
      // A measured quantity, as the result variable is, shown with the digits of a small result
      // rather than the two decimals a .sav file would show by default.
      if (column.isText) return;
      readstat_variable_set_measure(column.variable, READSTAT_MEASURE_SCALE);
      if (kind_ == StatsKind::Sav) readstat_variable_set_format(column.variable, "F16.8");
      return;
    }
    const StatsVariable& kept = *column.kept;
    readstat_variable_t* variable = column.variable;
    readstat_variable_set_label(variable, kept.label.c_str());
    // A format of the other kind of variable would not fit.
    if (kept.isText == column.isText) readstat_variable_set_format(variable, column.format.c_str());
    // What the reader did not learn from the file stays the writer's own.
    if (kept.measure != READSTAT_MEASURE_UNKNOWN) {
      readstat_variable_set_measure(variable, static_cast<readstat_measure_t>(kept.measure));
    }
    if (kept.alignment != READSTAT_ALIGNMENT_UNKNOWN) {
      readstat_variable_set_alignment(variable, static_cast<readstat_alignment_t>(kept.alignment));
    }
    if (kept.displayWidth != 0) readstat_variable_set_display_width(variable, kept.displayWidth);
    if (kept.isText != column.isText) return;
    if (readstat_label_set_t* set = LabelSet(kept.labelSet)) {
      readstat_variable_set_label_set(variable, set);
    }
    for (const auto& [low, high] : kept.missing) {
      if (column.isText) {
        readstat_variable_add_missing_string_value(variable, low.text.c_str());
      } else if (low.number == high.number) {
        readstat_variable_add_missing_double_value(variable, low.number);
      } else {
        readstat_variable_add_missing_double_range(variable, low.number, high.number);
      }
    }
  }

  // The texts of the long string variables, which the writer lays out before the first case: each
  // text once per variable, as Stata keeps a repeated one, in the order of the cells that first
  // hold them; a blank cell too holds a text, the empty one, since the writer has no missing
  // long string. A text the file's code page cannot hold is refused at its cell.
  void AddLongTexts(const std::vector<Column>& columns) {
    for (std::int32_t var = 1; var <= table_.vars(); ++var) {
      if (!columns[var - 1].strL) continue;
      for (std::int32_t caseNo = 1; caseNo <= table_.cases(); ++caseNo) {
        const std::optional<std::string> text =
            FileText(codePage_, CellText(table_, origin_, var, caseNo));
        if (!text || longTexts_.contains({var, *text})) continue;
        longTexts_.emplace(std::pair(var, *text),
                           readstat_add_string_ref(writer_.get(), text->c_str()));
      }
    }
  }

  // The writer's copy of the value labels named `name`, made at its first use.
  readstat_label_set_t* LabelSet(const std::string& name) {
    if (name.empty()) return nullptr;
    if (const auto made = labelSets_.find(name); made != labelSets_.end()) return made->second;
    const auto& sets = source_->labelSets;
    const auto found = std::find_if(sets.begin(), sets.end(),
                                    [&](const StatsLabelSet& set) { return set.name == name; });
    if (found == sets.end()) return nullptr;
    const readstat_type_t type = found->isText  ? READSTAT_TYPE_STRING
                                 : found->int32 ? READSTAT_TYPE_INT32
                                                : READSTAT_TYPE_DOUBLE;
    readstat_label_set_t* set = readstat_add_label_set(writer_.get(), type, name.c_str());
    for (const StatsValueLabel& entry : found->labels) {
      const char* label = entry.label.c_str();
      if (entry.value.tag != 0) {
        readstat_label_tagged_value(set, entry.value.tag, label);
      } else if (found->isText) {
        readstat_label_string_value(set, entry.value.text.c_str(), label);
      } else if (found->int32) {
        readstat_label_int32_value(set, static_cast<std::int32_t>(entry.value.number), label);
      } else {
        readstat_label_double_value(set, entry.value.number, label);
      }
    }
    labelSets_.emplace(name, set);
    return set;
  }

  readstat_error_t InsertCell(const Column& column, std::int32_t var, std::int32_t caseNo) {
    readstat_writer_t* writer = writer_.get();
    if (column.isText) {
      const std::optional<std::string> text =
          FileText(codePage_, CellText(table_, origin_, var, caseNo));
      if (!text) return READSTAT_ERROR_CONVERT_BAD_STRING;
      if (column.strL) {
        return readstat_insert_string_ref(writer, column.variable, longTexts_.at({var, *text}));
      }
      if (text->empty()) return readstat_insert_missing_value(writer, column.variable);
      return readstat_insert_string_value(writer, column.variable, text->c_str());
    }
    const double value = table_.Get(var, caseNo);
    if (!IsBlankCell(value)) {
      // The system missing value of a .sav file, and the largest real: written, either would
      // read back as a blank.
      if (kind_ == StatsKind::Sav && (value == -DBL_MAX || value == DBL_MAX)) {
        return READSTAT_ERROR_NUMERIC_VALUE_IS_OUT_OF_RANGE;
      }
      return readstat_insert_double_value(writer, column.variable, value);
    }
    if (const StatsValue* code = KeptMissingCode(column, caseNo)) {
      if (code->tag != 0)
        return readstat_insert_tagged_missing_value(writer, column.variable, code->tag);
      return readstat_insert_double_value(writer, column.variable, code->number);
    }
    return readstat_insert_missing_value(writer, column.variable);
  }

  // The declared or tagged missing value that a blank cell, unchanged since it was read, held.
  const StatsValue* KeptMissingCode(const Column& column, std::int32_t caseNo) const {
    if (column.kept == nullptr || column.kept->isText) return nullptr;
    const CellPlace place{origin_.Row(caseNo), column.read};
    if (place.row == Origin::kNew || origin_.Changed(place)) return nullptr;
    return source_->MissingCode(place);
  }

  Failure WriteFailure(readstat_error_t error) const {
    if (error == READSTAT_ERROR_MALLOC) return NoRoomInMemory();
    return BadArgument("A " + FormatName(kind_) + " fájl nem készült el: az író könyvtár " +
                       std::to_string(static_cast<int>(error)) + ". számú hibát jelezte.");
  }

  // The first row checks the names; the one at fault is found by trying each on its own.
  Failure RowFailure(readstat_error_t error) const {
    for (std::int32_t var = 1; var <= table_.vars(); ++var) {
      if (const auto reason = RefusedName(kind_, Version(), names_[var - 1])) {
        return NameFailure(kind_, table_, var, *reason);
      }
    }
    return WriteFailure(error);
  }

  Failure CellFailure(readstat_error_t error, std::int32_t var, std::int32_t caseNo) const {
    if (error == READSTAT_ERROR_STRING_VALUE_IS_TOO_LONG) {
      return CellRefused(var, caseNo, "szöveg túl hosszú");
    }
    if (error == READSTAT_ERROR_CONVERT_BAD_STRING) {
      return CellRefused(var, caseNo, "szöveg " + NotInCodePage(*codePage_));
    }
    if (error == READSTAT_ERROR_NUMERIC_VALUE_IS_OUT_OF_RANGE) {
      return CellRefused(var, caseNo,
                         "érték (" + NumberText(table_.Get(var, caseNo)) + ") nem ábrázolható");
    }
    return WriteFailure(error);
  }

  Failure CellRefused(std::int32_t var, std::int32_t caseNo, const std::string& what) const {
    return BadArgument("A fájl " + std::to_string(caseNo) + ". esetének " + std::to_string(var) +
                       ". változójában („" + table_.Name(var) + "”) álló " + what + " a " +
                       FormatName(kind_) + " fájlban, ezért a fájl nem készült el.");
  }

  long Version() const { return source_ != nullptr ? source_->info.version : 0; }

  StatsKind kind_;
  const Table& table_;
  const Origin& origin_;
  const StatsSource* source_;
  std::optional<StatsCodePage> codePage_;
  std::vector<std::string> names_;  // as the file holds them
  WriterHandle writer_;
  std::map<std::string, readstat_label_set_t*> labelSets_;
  std::map<std::pair<std::int32_t, std::string>, readstat_string_ref_t*> longTexts_;  // by variable
  std::string bytes_;
};

}  // namespace

Outcome<std::string> StatsFileBytes(StatsKind kind, const Table& table, const Origin& origin) {
  if (table.vars() == 0) {
    return BadArgument(std::string("Változó nélküli fájlt a ") + FormatName(kind) +
                       " formátum nem tud tárolni, ezért a fájl nem készült el.");
  }
  if (MaybeFailure refused = CheckNames(kind, table)) return *refused;
  return StatsWriter(kind, table, origin).Write();
}

}  // namespace meresszim::datafile
