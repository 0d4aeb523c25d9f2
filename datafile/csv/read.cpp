// Reading a .csv file: its dialect, its names and cells, and what a rewrite keeps of it.

#include <algorithm>
#include <array>

#include "datafile/csv/scan.h"
#include "datafile/csv/text.h"
#include "datafile/limits.h"
#include "datafile/text_encoding.h"
#include "text/blanks.h"

namespace meresszim::datafile {
namespace {

constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};

std::string SeparatorName(char separator) {
  return separator == '\t' ? "tabulátor" : std::string("„") + separator + "”";
}

// The number of fields, or 0 when a quote stands inside a field that is not quoted: no tool
// leaves one there.
std::size_t FieldCount(const std::vector<std::string_view>& fields) {
  const bool strayQuote = std::any_of(fields.begin(), fields.end(), [](std::string_view field) {
    return !IsQuoted(field) && field.find('"') != std::string_view::npos;
  });
  return strayQuote ? 0 : fields.size();
}

// The same for the next row split at the scanner's separator; 0 also when its quotes are torn.
std::size_t FieldCount(CsvScanner& scanner, std::vector<std::string_view>& fields) {
  if (scanner.AtEnd() || scanner.Next(fields)) return 0;
  return FieldCount(fields);
}

// Whether the first rows after the header have `count` fields each when split at `separator`.
bool RowsAgree(std::string_view text, char separator, std::size_t count) {
  CsvScanner scanner(text, separator);
  std::vector<std::string_view> fields;
  FieldCount(scanner, fields);
  for (int row = 0; row < kSampleRows && !scanner.AtEnd(); ++row) {
    if (FieldCount(scanner, fields) != count) return false;
  }
  return true;
}

// A file of one column, unless a quote stands inside a field that is not quoted: then the header
// or a row is torn, and a line end added on a rewrite could make it read as several columns.
Outcome<char> OneColumn(std::string_view text) {
  CsvScanner scanner(text, kNoSeparator);
  std::vector<std::string_view> fields;
  for (int row = 0; row <= kSampleRows && !scanner.AtEnd(); ++row) {
    if (MaybeFailure torn = scanner.Next(fields)) return *torn;
    if (FieldCount(fields) == 0) {
      return NotDataFile(InFileLine(scanner.line()) + " hibás az idézőjelezés");
    }
  }
  return kNoSeparator;
}

Failure RaggedRow(int line, std::size_t found, std::size_t expected) {
  return NotDataFile(InFileLine(line) + " " + std::to_string(found) + " érték áll " +
                     std::to_string(expected) + " helyett");
}

// Reads the rows after the header into `content` and notes what the dialect shows of itself.
class RowReading {
 public:
  RowReading(CsvRead& read, CsvContent& content) : read_(read), content_(content) {}

  // Rows without a value behind the last case are no cases, whatever their length (formulas
  // filled down, a spreadsheet's empty rows); a rewrite keeps them as they stand.
  MaybeFailure ReadAll(CsvScanner& scanner) {
    Reserve(scanner.Rest());
    std::optional<CsvScanner> blankRows;  // before the blank rows read since the last case
    std::int32_t blanks = 0;
    std::vector<std::string_view> fields;
    while (!scanner.AtEnd()) {
      const CsvScanner before = scanner;
      if (MaybeFailure failed = scanner.Next(fields)) return failed;
      if (std::all_of(fields.begin(), fields.end(), IsBlankField)) {
        if (blanks++ == 0) blankRows = before;
        continue;
      }
      if (blanks > 0) {
        if (MaybeFailure failed = ReadBlankRows(*blankRows, blanks)) return failed;
        blanks = 0;
      }
      if (MaybeFailure failed = ReadRow(scanner, fields)) return failed;
    }
    trailerStart_ = blanks > 0 ? blankRows->at() : read_.bytes.size();
    return std::nullopt;
  }

  // Where the rows without a value behind the last case begin.
  std::size_t trailerStart() const { return trailerStart_; }

  // Room for the rows of `text` at most, each line a row, so that a large file's cells are not
  // copied as they grow; and for one more variable, which the series run adds in place. Room
  // that is never written takes no memory. Every field ends in a byte of its own (a separator or
  // a line end), so no more cells than bytes are reserved, however wide the header.
  void Reserve(std::string_view text) {
    const std::size_t rows = std::min(LineCount(text), static_cast<std::size_t>(kMaxCases));
    read_.rowStarts.reserve(rows + 2);
    const std::uint64_t cells = std::min<std::uint64_t>(
        std::uint64_t{rows} * (content_.names.size() + 1), text.size() + rows + 1);
    content_.cells.reserve(static_cast<std::size_t>(std::min(cells, kMaxCells)));
  }

  // The decimal mark numbers were written with, or else the one that goes with the separator:
  // a comma with ';', a dot with ',', and with a tab, which goes with either, the mark of the
  // user's number settings, as the spreadsheet that wrote the file had it.
  char decimalMark() const {
    if (decimalMark_) return *decimalMark_;
    switch (read_.dialect.separator) {
      case ';':
        return ',';
      case '\t':
        return NewFileDialect().decimalMark;
      default:
        return '.';
    }
  }
  bool quotedNumbers() const { return quotedNumbers_; }

 private:
  static bool IsBlankField(std::string_view field) {
    if (IsQuoted(field)) field = field.substr(1, field.size() - 2);
    return TrimBlanks(field).empty();
  }

  // The `count` blank rows that `rows` stands before, as cases: a row with a value came behind.
  MaybeFailure ReadBlankRows(CsvScanner rows, std::int32_t count) {
    std::vector<std::string_view> fields;
    for (std::int32_t row = 0; row < count; ++row) {
      static_cast<void>(rows.Next(fields));  // it was split once already, without a failure
      if (MaybeFailure failed = ReadRow(rows, fields)) return failed;
    }
    return std::nullopt;
  }

  MaybeFailure ReadRow(const CsvScanner& scanner, const std::vector<std::string_view>& fields) {
    const std::size_t vars = content_.names.size();
    const std::size_t found = scanner.emptyLine() && vars == 0 ? 0 : fields.size();
    if (found != vars) return RaggedRow(scanner.line(), found, vars);
    if (content_.cases == kMaxCases || content_.cells.size() + vars > kMaxCells) {
      return TooMuchData();
    }
    read_.rowStarts.push_back(static_cast<std::uint32_t>(scanner.rowBegin()));
    for (std::size_t k = 0; k < vars; ++k) ReadCell(fields[k], static_cast<std::int32_t>(k));
    ++content_.cases;
    return std::nullopt;
  }

  void ReadCell(std::string_view field, std::int32_t column) {
    const std::optional<double> value = FieldValue(field, read_.dialect.separator);
    if (!value) {
      read_.textCells.push_back({content_.cases, column});
      content_.cells.push_back(BlankCell());
      return;
    }
    content_.cells.push_back(*value);
    if (IsBlankCell(*value)) return;
    if (!decimalMark_) decimalMark_ = DecimalMarkOf(field);
    // A number that holds the separator is quoted whatever the dialect.
    if (!sawNumber_ && !HoldsSeparator(field)) {
      quotedNumbers_ = IsQuoted(field);
      sawNumber_ = true;
    }
  }

  bool HoldsSeparator(std::string_view field) const {
    return field.find(read_.dialect.separator) != std::string_view::npos;
  }

  CsvRead& read_;
  CsvContent& content_;
  std::optional<char> decimalMark_;
  bool sawNumber_ = false;  // one that needs no quotes
  bool quotedNumbers_ = false;
  std::size_t trailerStart_ = 0;
};

// The kind of the line end `text` starts with; LF when it starts with none.
CsvLineEnd LineEndOf(std::string_view text) {
  const std::string_view lineEnd = text.substr(0, LineEndLength(text));
  if (lineEnd == "\r") return CsvLineEnd::Cr;
  return lineEnd.ends_with("\r\n") ? CsvLineEnd::CrLf : CsvLineEnd::Lf;
}

MaybeFailure ReadNames(CsvScanner& scanner, CsvRead& read, std::vector<std::string>& names) {
  std::vector<std::string_view> fields;
  if (MaybeFailure failed = scanner.Next(fields)) return failed;
  read.rowStarts.push_back(static_cast<std::uint32_t>(scanner.rowBegin()));
  read.dialect.lineEnd = LineEndOf(std::string_view(read.bytes).substr(scanner.rowEnd()));
  if (scanner.emptyLine()) return std::nullopt;
  if (fields.size() > static_cast<std::size_t>(kMaxVars)) {
    return NotDataFile("túl sok változót tartalmaz");
  }
  read.dialect.quotedNames = true;
  for (std::string_view field : fields) {
    read.dialect.quotedNames = read.dialect.quotedNames && IsQuoted(field);
    std::string name = Unquoted(field);
    names.push_back(read.dialect.windows1250 ? Windows1250ToUtf8(name).value_or(name) : name);
  }
  return std::nullopt;
}

// Finds the encoding; the byte-order mark stays in the text, before the first row. No tool writes
// a NUL byte into a text of one of these encodings: such a file is not text.
MaybeFailure DetectEncoding(std::string_view text, CsvDialect& dialect) {
  if (text.find('\0') != std::string_view::npos) return NotDataFile("nem szöveges fájl");
  dialect.byteOrderMark = text.starts_with(kByteOrderMark);
  if (IsUtf8(text)) return std::nullopt;
  if (dialect.byteOrderMark) return NotDataFile("UTF-8 jelzéssel kezdődik, de nem UTF-8 szöveg");
  if (!IsWindows1250(text)) {
    return NotDataFile("a karakterkódolása sem UTF-8, sem Windows-1250");
  }
  dialect.windows1250 = true;
  return std::nullopt;
}

// The byte order of a file that starts with the UTF-16 byte-order mark.
std::optional<ByteOrder> Utf16Order(std::string_view text) {
  if (text.starts_with("\xFF\xFE")) return ByteOrder::LittleEndian;
  if (text.starts_with("\xFE\xFF")) return ByteOrder::BigEndian;
  return std::nullopt;
}

// A UTF-16 file's text as UTF-8, its byte-order mark with it; any other file as it stands.
MaybeFailure ToUtf8(std::string& text, CsvDialect& dialect) {
  dialect.utf16 = Utf16Order(text);
  if (!dialect.utf16) return std::nullopt;
  std::optional<std::string> converted = Utf16ToUtf8(text, *dialect.utf16);
  if (!converted) return NotDataFile("UTF-16 jelzéssel kezdődik, de nem UTF-16 szöveg");
  text = std::move(*converted);
  return std::nullopt;
}

}  // namespace

Outcome<char> DetectSeparator(std::string_view text) {
  std::vector<std::string_view> fields;
  std::vector<std::pair<char, std::size_t>> splitting;
  for (char separator : kSeparators) {
    CsvScanner scanner(text, separator);
    const std::size_t count = FieldCount(scanner, fields);
    if (count >= 2) splitting.emplace_back(separator, count);
  }
  if (splitting.empty()) return OneColumn(text);
  if (splitting.size() == 1) return splitting.front().first;
  std::vector<char> agreeing;
  for (const auto& [separator, count] : splitting) {
    if (RowsAgree(text, separator, count)) agreeing.push_back(separator);
  }
  if (agreeing.size() == 1) return agreeing.front();
  const auto [first, second] = agreeing.size() > 1
                                   ? std::pair{agreeing[0], agreeing[1]}
                                   : std::pair{splitting[0].first, splitting[1].first};
  return NotDataFile("a mezőket " + SeparatorName(first) + " és " + SeparatorName(second) +
                     " is elválaszthatja, és a kettő más-más táblázatot adna; mentse el újra "
                     "a táblázatkezelőben egyféle elválasztóval");
}

Outcome<CsvContent> ParseCsv(std::string text) {
  auto read = std::make_shared<CsvRead>();
  read->bytes = std::move(text);
  CsvDialect& dialect = read->dialect;
  if (MaybeFailure failed = ToUtf8(read->bytes, dialect)) return *failed;
  if (MaybeFailure failed = DetectEncoding(read->bytes, dialect)) return *failed;
  const std::size_t start = dialect.byteOrderMark ? kByteOrderMark.size() : 0;
  const std::string_view body = std::string_view(read->bytes).substr(start);
  if (body.empty()) return NotDataFile("a fájl üres");
  Outcome<char> separator = DetectSeparator(body);
  if (!separator.ok()) return separator.failure();
  dialect.separator = separator.value();
  CsvContent content;
  CsvScanner scanner(read->bytes, dialect.separator);
  if (start > 0) scanner.Skip(start);
  if (MaybeFailure failed = ReadNames(scanner, *read, content.names)) return *failed;
  RowReading rows(*read, content);
  if (MaybeFailure failed = rows.ReadAll(scanner)) return *failed;
  read->rowStarts.push_back(static_cast<std::uint32_t>(rows.trailerStart()));
  dialect.decimalMark = rows.decimalMark();
  dialect.quotedNumbers = rows.quotedNumbers();
  dialect.finalLineEnd = read->bytes.back() == '\n' || read->bytes.back() == '\r';
  content.source = std::make_shared<CsvSource>(std::move(read));
  return content;
}

}  // namespace meresszim::datafile
