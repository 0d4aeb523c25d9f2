// Reading a .sav or .dta file: ReadStat parses the bytes, read whole into memory first, and its
// handlers collect the names, the cells and what a rewrite keeps. Text passes as the file's own
// bytes; it is in the code page a .sav file declares, else, as for a .csv file, UTF-8 when all of
// it is valid UTF-8, else Windows-1250.

#include <readstat.h>

#include <algorithm>
#include <cmath>

#include "datafile/file_ops.h"
#include "datafile/limits.h"
#include "datafile/stats/dta_strls.h"
#include "datafile/stats/file.h"
#include "datafile/stats/sav_marks.h"
#include "datafile/text_encoding.h"

namespace meresszim::datafile {
namespace {

// Files beyond this are more than the cells one open file may hold could need.
constexpr std::uint64_t kMaxFileLength = std::uint64_t{1} << 31;
// The last .dta format whose text is in a single-byte code page.
constexpr long kLastSingleByteDta = 117;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The plain missing value, or a tagged one other than .a to .z (a damaged .dta value): a blank
// cell with no code to keep, since a tag outside those cannot be written back.
bool IsPlainMissing(readstat_value_t value) {
  if (readstat_value_is_system_missing(value)) return true;
  if (!readstat_value_is_tagged_missing(value)) return false;
  const char tag = readstat_value_tag(value);
  return tag < 'a' || tag > 'z';
}

// Forgets what a rewrite cannot write back: a variable's value labels that the file does not
// hold, and value labels that no variable uses.
void DropUnwritten(StatsSource& source) {
  std::vector<StatsLabelSet>& sets = source.labelSets;
  const auto named = [&](const std::string& name) {
    return std::any_of(sets.begin(), sets.end(),
                       [&](const StatsLabelSet& set) { return set.name == name; });
  };
  for (StatsVariable& variable : source.variables) {
    if (!named(variable.labelSet)) variable.labelSet.clear();
  }
  std::erase_if(sets, [&](const StatsLabelSet& set) {
    return std::none_of(
        source.variables.begin(), source.variables.end(),
        [&](const StatsVariable& variable) { return variable.labelSet == set.name; });
  });
}

// Every text that a rewrite of the file as read writes back.
std::vector<std::string_view> WrittenTexts(const StatsSource& source,
                                           const std::vector<std::string>& names) {
  std::vector<std::string_view> texts(names.begin(), names.end());
  texts.insert(texts.end(), source.texts.begin(), source.texts.end());
  texts.push_back(source.info.fileLabel);
  texts.insert(texts.end(), source.info.notes.begin(), source.info.notes.end());
  for (const StatsVariable& variable : source.variables) {
    texts.insert(texts.end(), {variable.label, variable.format, variable.labelSet});
    // A string variable's missing values are written as single values.
    for (const auto& missing : variable.missing) texts.push_back(missing.first.text);
  }
  for (const StatsLabelSet& set : source.labelSets) {
    texts.push_back(set.name);
    for (const StatsValueLabel& entry : set.labels) {
      texts.insert(texts.end(), {entry.value.text, entry.label});
    }
  }
  return texts;
}

// The file's bytes, as ReadStat's input.
struct Input {
  std::string bytes;
  std::size_t at = 0;
};

int OpenInput(const char*, void*) { return 0; }
int CloseInput(void*) { return 0; }

readstat_off_t SeekInput(readstat_off_t offset, readstat_io_flags_t whence, void* context) {
  auto& input = *static_cast<Input*>(context);
  const auto size = static_cast<readstat_off_t>(input.bytes.size());
  readstat_off_t base = 0;
  if (whence == READSTAT_SEEK_CUR) base = static_cast<readstat_off_t>(input.at);
  if (whence == READSTAT_SEEK_END) base = size;
  if (offset < -base || offset > size - base) return -1;
  input.at = static_cast<std::size_t>(base + offset);
  return base + offset;
}

ssize_t ReadInput(void* buffer, std::size_t size, void* context) {
  auto& input = *static_cast<Input*>(context);
  const std::size_t count = std::min(size, input.bytes.size() - input.at);
  std::copy_n(input.bytes.data() + input.at, count, static_cast<char*>(buffer));
  input.at += count;
  return static_cast<ssize_t>(count);
}

readstat_error_t UpdateInput(long, readstat_progress_handler, void*, void*) { return READSTAT_OK; }

// What the handlers collect.
class Reader {
 public:
  // `codePage`: the number of the code page that a .sav file declares.
  Reader(StatsKind kind, std::uint64_t length, std::optional<std::int32_t> codePage)
      : source_(std::make_shared<StatsSource>()),
        maxCells_(CellsBound(length)),
        codePage_(codePage) {
    source_->kind = kind;
  }

  static int Metadata(readstat_metadata_t* metadata, void* context) {
    auto& reader = *static_cast<Reader*>(context);
    const std::int64_t rows = readstat_get_row_count(metadata);
    const std::int64_t vars = readstat_get_var_count(metadata);
    if (rows > 0 && vars > 0 &&
        static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(vars) > reader.maxCells_) {
      return reader.Fail(TooMuchData());
    }
    StatsFileInfo& info = reader.source_->info;
    info.version = readstat_get_file_format_version(metadata);
    info.compression = readstat_get_compression(metadata);
    info.fileLabel = reader.Text(readstat_get_file_label(metadata));
    reader.encoding_ = reader.Text(readstat_get_file_encoding(metadata));
    return reader.Done();
  }

  static int Note(int, const char* note, void* context) {
    auto& reader = *static_cast<Reader*>(context);
    reader.source_->info.notes.push_back(reader.Text(note));
    return reader.Done();
  }

  static int Variable(int index, readstat_variable_t* variable, const char* labelSet,
                      void* context) {
    auto& reader = *static_cast<Reader*>(context);
    if (index != static_cast<int>(reader.names_.size()) || reader.names_.size() >= kMaxVars) {
      return reader.Fail(TooMuchData());
    }
    reader.names_.push_back(reader.Text(readstat_variable_get_name(variable)));
    StatsVariable kept;
    kept.isText = readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING;
    kept.width = readstat_variable_get_storage_width(variable);
    // A long string comes as a string variable of no width: a str variable holds one byte or more.
    kept.strL = reader.source_->kind == StatsKind::Dta && kept.isText && kept.width == 0;
    kept.label = reader.Text(readstat_variable_get_label(variable));
    kept.format = reader.Text(readstat_variable_get_format(variable));
    kept.labelSet = reader.Text(labelSet);
    kept.measure = readstat_variable_get_measure(variable);
    kept.alignment = readstat_variable_get_alignment(variable);
    kept.displayWidth = readstat_variable_get_display_width(variable);
    for (int k = 0; k < readstat_variable_get_missing_ranges_count(variable); ++k) {
      kept.missing.emplace_back(
          reader.ValueOf(readstat_variable_get_missing_range_lo(variable, k)),
          reader.ValueOf(readstat_variable_get_missing_range_hi(variable, k)));
    }
    reader.source_->variables.push_back(std::move(kept));
    return reader.Done();
  }

  static int Value(int row, readstat_variable_t* variable, readstat_value_t value, void* context) {
    return static_cast<Reader*>(context)->Cell(row, readstat_variable_get_index(variable), value,
                                               variable);
  }

  static int ValueLabel(const char* set, readstat_value_t value, const char* label, void* context) {
    auto& reader = *static_cast<Reader*>(context);
    if (IsPlainMissing(value)) return READSTAT_HANDLER_OK;  // no label can be written for it
    std::vector<StatsLabelSet>& sets = reader.source_->labelSets;
    const std::string name = reader.Text(set);
    auto found = std::find_if(sets.begin(), sets.end(),
                              [&](const StatsLabelSet& s) { return s.name == name; });
    if (found == sets.end()) {
      found = sets.insert(sets.end(), StatsLabelSet{name, false, false, {}});
      found->isText = readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING;
      found->int32 = readstat_value_type(value) == READSTAT_TYPE_INT32;
    }
    found->labels.push_back({reader.ValueOf(value), reader.Text(label)});
    return reader.Done();
  }

  const std::optional<Failure>& failure() const { return failure_; }

  Outcome<Loaded> Result(std::uint64_t length) {
    if (MaybeFailure failed = DecodeShownText()) return *failed;
    const auto vars = static_cast<std::int32_t>(names_.size());
    const std::int32_t cases = vars > 0 ? static_cast<std::int32_t>(cells_.size() / vars) : 0;
    Origin origin(source_, vars, cases);
    return Loaded{Table(std::move(names_), cases, std::move(cells_)),
                  DiskState::Whole(cases, length), std::move(origin)};
  }

 private:
  // A text of the file as its bytes stand.
  static std::string Text(const char* text) { return text != nullptr ? text : ""; }

  // The names and text cells, which the program shows, as UTF-8.
  MaybeFailure DecodeShownText() {
    DropUnwritten(*source_);
    source_->codePage = TextCodePage();
    if (!source_->codePage) return std::nullopt;
    for (std::vector<std::string>* texts : {&names_, &source_->texts}) {
      for (std::string& text : *texts) {
        std::optional<std::string> decoded = CodePageToUtf8(text, source_->codePage->encoding);
        if (!decoded) return NotDataFile("a fájl karakterkódolását a program nem tudja olvasni");
        text = std::move(*decoded);
      }
    }
    return std::nullopt;
  }

  // The code page that a .sav file declares, unless it is UTF-8. A file that declares none, or
  // UTF-8, is judged by the texts that a rewrite writes back, so that the file it gives reads as
  // this one did: one with text that is not UTF-8 is Windows-1250, and so is one of an old .dta
  // format whose text is all ASCII, since its format holds a single-byte code page.
  std::optional<StatsCodePage> TextCodePage() const {
    if (codePage_ && !encoding_.empty() && encoding_ != "UTF-8") {
      return StatsCodePage{encoding_, *codePage_};
    }
    const std::vector<std::string_view> texts = WrittenTexts(*source_, names_);
    const bool utf8 = std::all_of(texts.begin(), texts.end(), IsUtf8);
    const bool ascii = std::all_of(texts.begin(), texts.end(), IsAscii);
    if (!utf8 ||
        (ascii && source_->kind == StatsKind::Dta && source_->info.version <= kLastSingleByteDta)) {
      return Windows1250CodePage();
    }
    return std::nullopt;
  }

  int Done() const { return failure_ ? READSTAT_HANDLER_ABORT : READSTAT_HANDLER_OK; }

  StatsValue ValueOf(readstat_value_t value) {
    StatsValue result;
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
      result.isText = true;
      result.text = Text(readstat_string_value(value));
    } else if (readstat_value_is_tagged_missing(value)) {
      result.tag = readstat_value_tag(value);
    } else {
      result.number = readstat_double_value(value);
    }
    return result;
  }

  int Fail(Failure failure) {
    failure_ = std::move(failure);
    return READSTAT_HANDLER_ABORT;
  }

  int Cell(int row, int column, readstat_value_t value, readstat_variable_t* variable) {
    const std::uint64_t vars = names_.size();
    if (row < 0 || column < 0 || static_cast<std::uint64_t>(column) >= vars) {
      return Fail(NotDataFile("hibás adatsor"));
    }
    const std::uint64_t end = (static_cast<std::uint64_t>(row) + 1) * vars;
    if (end > maxCells_) return Fail(TooMuchData());
    if (cells_.size() < end) cells_.resize(end, BlankCell());
    double& cell = cells_[static_cast<std::size_t>(row) * vars + column];
    const CellPlace place{row, column};
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
      std::string text = Text(readstat_string_value(value));
      // A .sav file pads its strings with spaces: those at the end are not part of the text.
      if (source_->kind == StatsKind::Sav) text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) {
        source_->textCells.push_back(place);
        source_->texts.push_back(std::move(text));
      }
      return Done();
    }
    if (IsPlainMissing(value)) return READSTAT_HANDLER_OK;
    if (readstat_value_is_tagged_missing(value) ||
        readstat_value_is_defined_missing(value, variable)) {
      source_->missingCells.push_back({place, ValueOf(value)});
      return Done();
    }
    const double number = readstat_double_value(value);
    if (std::isinf(number)) return Fail(NotDataFile("végtelen érték áll egy cellában"));
    if (!std::isnan(number)) cell = number;
    return READSTAT_HANDLER_OK;
  }

  std::shared_ptr<StatsSource> source_;
  std::uint64_t maxCells_;
  std::optional<std::int32_t> codePage_;
  std::string encoding_;  // of the code page, as ReadStat names it
  std::vector<std::string> names_;
  Cells cells_;
  std::optional<Failure> failure_;
};

Failure ParseFailure(StatsKind kind, readstat_error_t error) {
  const std::string format = kind == StatsKind::Sav ? ".sav" : ".dta";
  switch (error) {
    case READSTAT_ERROR_MALLOC:
      return NoRoomInMemory();
    case READSTAT_ERROR_UNSUPPORTED_FILE_FORMAT_VERSION:
      return NotDataFile("a " + format + " formátum ezen változatát a program nem ismeri");
    case READSTAT_ERROR_UNSUPPORTED_COMPRESSION:
      return NotDataFile("a fájl tömörítését a program nem ismeri");
    case READSTAT_ERROR_UNSUPPORTED_CHARSET:
    case READSTAT_ERROR_CONVERT:
    case READSTAT_ERROR_CONVERT_BAD_STRING:
    case READSTAT_ERROR_CONVERT_SHORT_STRING:
    case READSTAT_ERROR_CONVERT_LONG_STRING:
      return NotDataFile("a fájl karakterkódolását a program nem tudja olvasni");
    default:
      return NotDataFile("nem " + format + " fájl, vagy hibás a szerkezete");
  }
}

}  // namespace

std::string StatsSource::Text(CellPlace place) const {
  const auto at = std::lower_bound(textCells.begin(), textCells.end(), place);
  return texts[static_cast<std::size_t>(at - textCells.begin())];
}

const StatsValue* StatsSource::MissingCode(CellPlace place) const {
  const auto at = std::ranges::lower_bound(missingCells, place, {}, &StatsMissingCell::place);
  if (at == missingCells.end() || at->place != place) return nullptr;
  return &at->code;
}

Outcome<Loaded> LoadStatsFile(StatsKind kind, int fd, std::uint64_t length) {
  if (length > kMaxFileLength) return TooMuchData();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (MaybeFailure failed = ReadExactly(fd, bytes.data(), bytes.size(), 0)) return *failed;
  return LoadStatsBytes(kind, std::move(bytes));
}

Outcome<Loaded> LoadStatsBytes(StatsKind kind, std::string bytes) {
  if (bytes.size() > kMaxFileLength) return TooMuchData();
  const std::uint64_t length = bytes.size();
  if (kind == StatsKind::Dta && !DtaLongStringsEndInNul(bytes)) {
    return NotDataFile("a fájl egy hosszú szövege (strL) hibás");
  }
  if (kind == StatsKind::Sav && !SavDataEndsBetweenCases(bytes)) {
    return NotDataFile("a fájl adatai egy eset közepén érnek véget");
  }
  const std::optional<std::int32_t> codePage =
      kind == StatsKind::Sav ? SavCodePage(bytes) : std::nullopt;
  Input input{std::move(bytes)};
  Reader reader(kind, length, codePage);
  readstat_parser_t* parser = readstat_parser_init();
  // No conversion: the reader decides the encoding, and a rewrite keeps the bytes.
  readstat_set_handler_character_encoding(parser, nullptr);
  // A .sav file written where its output could not be rewound says -1 cases; ReadStat then reads
  // the cases up to this limit, which is to the end of the data. A count a file gives stands.
  readstat_set_row_limit(parser, kMaxCases);
  readstat_set_open_handler(parser, OpenInput);
  readstat_set_close_handler(parser, CloseInput);
  readstat_set_seek_handler(parser, SeekInput);
  readstat_set_read_handler(parser, ReadInput);
  readstat_set_update_handler(parser, UpdateInput);
  readstat_set_io_ctx(parser, &input);
  readstat_set_metadata_handler(parser, Reader::Metadata);
  readstat_set_note_handler(parser, Reader::Note);
  readstat_set_variable_handler(parser, Reader::Variable);
  readstat_set_value_handler(parser, Reader::Value);
  readstat_set_value_label_handler(parser, Reader::ValueLabel);
  const readstat_error_t error = kind == StatsKind::Sav ? readstat_parse_sav(parser, "", &reader)
                                                        : readstat_parse_dta(parser, "", &reader);
  readstat_parser_free(parser);
  if (reader.failure()) return *reader.failure();
  if (error != READSTAT_OK) return ParseFailure(kind, error);
  return reader.Result(length);
}

}  // namespace meresszim::datafile
