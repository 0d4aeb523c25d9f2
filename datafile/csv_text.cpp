/*
 * Turns .csv text into names and cells, and a table back into .csv text. ParseCsv drops a
 * byte-order mark, picks the separator from the header and has one RowReader read the names and
 * then, through ReadRows, the cases, so line numbers run on from the header. The first bad row or
 * cell ends the reading with a failure. CsvHeader and CsvRows write commas, decimal dots and '\n'
 * whatever was read, which is why ParseCsv also reports whether the text was separated that way
 * and ended with a line end.
 */
#include "datafile/csv_text.h"

#include <charconv>
#include <cmath>

#include "datafile/sta_format.h"

namespace meresszim::datafile {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kNoSeparator = '\0';
constexpr std::size_t kShownTextLength = 20;

std::string LineText(int line) { return "a(z) " + std::to_string(line) + ". sor"; }

// The first ',' or ';' outside quotes in the first line, or kNoSeparator.
char DetectSeparator(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips this twice and so changes nothing. The header "a;b",c gives ','
    // because the ';' stands inside quotes, and a line end inside quotes does not end the search.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',' || c == ';') return c;
    if (c == '\n') break;
  }
  return kNoSeparator;
}

// Splits the text into rows of fields, honouring quotes.
class RowReader {
 public:
  RowReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // A line end at the very end of the text starts no further row: x, 1 and a final '\n' make one
  // case, just as they do without it.
  bool AtEnd() const { return at_ >= text_.size(); }
  // The line on which the row read last starts, and whether it was an empty line.
  int line() const { return rowLine_; }
  // True only for a line with no separator, no quotes and no characters before its line end. It
  // tells a header without variables from a header with one empty name, which is written as "".
  bool emptyLine() const { return emptyLine_; }

  Status Next(std::vector<std::string>& fields) {
    fields.clear();
    rowLine_ = line_;
    emptyLine_ = true;
    for (;;) {
      std::string field;
      if (Status failed = ReadField(field)) return failed;
      fields.push_back(std::move(field));
      // Without a separator the text is not compared at all; otherwise a zero byte in it would
      // match kNoSeparator and split the field.
      if (at_ < text_.size() && text_[at_] == separator_ && separator_ != kNoSeparator) {
        ++at_;
        emptyLine_ = false;
        continue;
      }
      if (at_ < text_.size()) ++at_;  // the '\n'
      ++line_;
      return std::nullopt;
    }
  }

 private:
  Status ReadField(std::string& field) {
    if (at_ < text_.size() && text_[at_] == '"') return ReadQuoted(field);
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != '\n' &&
           !(text_[at_] == separator_ && separator_ != kNoSeparator)) {
      ++at_;
    }
    field.assign(text_.substr(start, at_ - start));
    // The carriage return goes before emptyLine_ is worked out, so a line holding only "\r\n"
    // still counts as empty.
    if (!field.empty() && field.back() == '\r' && (at_ == text_.size() || text_[at_] == '\n')) {
      field.pop_back();
    }
    emptyLine_ = emptyLine_ && field.empty();
    return std::nullopt;
  }

  Status ReadQuoted(std::string& field) {
    emptyLine_ = false;
    for (++at_; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
        field += '"';
        ++at_;
      } else if (c == '"') {
        ++at_;
        return AfterQuote();
      } else {
        // Keeps the line numbers in messages right: a quoted field with one line end inside moves
        // the next row down by one more line.
        line_ += c == '\n';
        field += c;
      }
    }
    return NotDataFile(LineText(rowLine_) + "ban nincs lezárva az idézőjel");
  }

  // Only a separator, a line end or the end of the text may follow a closing quote, so "a"b is
  // refused rather than joined into one text.
  Status AfterQuote() {
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ == text_.size() || text_[at_] == '\n' ||
        (text_[at_] == separator_ && separator_ != kNoSeparator)) {
      return std::nullopt;
    }
    return NotDataFile(LineText(rowLine_) + "ban hibás az idézőjelezés");
  }

  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
  int rowLine_ = 1;
  bool emptyLine_ = true;
};

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A cell's value: blank for an empty cell, nothing for a text that is not a number.
std::optional<double> CellValue(std::string_view text, char separator) {
  text = Trimmed(text);
  if (text.empty()) return BlankCell();
  std::string number(text);
  if (separator != ',' && number.find(',') != std::string::npos) {
    // A comma beside a dot is refused, since it could be a thousands mark. Only the first comma is
    // replaced: 1,5 becomes 1.5, but 1,234,5 becomes 1.234,5 and fails below, where the number
    // ends before the text does.
    if (number.find('.') != std::string::npos) return std::nullopt;
    number[number.find(',')] = '.';
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars stops at the first character it cannot use, so 12abc is caught by comparing end
  // with the text's end. It also accepts inf and nan, which isfinite turns away.
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

Failure RaggedRow(int line, std::size_t found, std::size_t expected) {
  return NotDataFile(LineText(line) + "ban " + std::to_string(found) + " érték áll " +
                     std::to_string(expected) + " helyett");
}

Failure NotANumber(int line, std::size_t cell, std::string_view text) {
  return NotDataFile(LineText(line) + " " + std::to_string(cell) + ". cellájában nem szám áll: „" +
                     std::string(text.substr(0, kShownTextLength)) + "”");
}

Status ReadRows(RowReader& reader, char separator, CsvContent& content) {
  const std::size_t vars = content.names.size();
  std::vector<std::string> fields;
  while (!reader.AtEnd()) {
    if (Status failed = reader.Next(fields)) return failed;
    // An empty line still yields one empty field. In a table without variables that is a case with
    // no cells; with one variable it is a case whose cell is blank.
    const std::size_t found = reader.emptyLine() && vars == 0 ? 0 : fields.size();
    if (found != vars) return RaggedRow(reader.line(), found, vars);
    // Checked before the row's cells are added, so the content never grows past either limit.
    if (content.cases == kMaxCases || content.cells.size() + vars > kMaxCells) {
      return NotDataFile("túl sok adatot tartalmaz");
    }
    for (std::size_t k = 0; k < vars; ++k) {
      const std::optional<double> value = CellValue(fields[k], separator);
      if (!value) return NotANumber(reader.line(), k + 1, fields[k]);
      content.cells.push_back(*value);
    }
    ++content.cases;
  }
  return std::nullopt;
}

// An empty name needs quotes because a bare one, alone in the header, would read as no variable. A
// ';' needs them because DetectSeparator would take it for the separator, and a leading byte-order
// mark because ParseCsv would strip it.
bool NeedsQuotes(std::string_view name) {
  return name.empty() || name.find_first_of(",;\"\r\n") != std::string_view::npos ||
         name.starts_with(kByteOrderMark);
}

void AppendName(std::string& text, std::string_view name) {
  if (!NeedsQuotes(name)) {
    text += name;
    return;
  }
  text += '"';
  for (char c : name) text += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
  text += '"';
}

}  // namespace

Outcome<CsvContent> ParseCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) return NotDataFile("a fájl üres");
  const char separator = DetectSeparator(text);
  RowReader reader(text, separator);
  CsvContent content;
  if (Status failed = reader.Next(content.names)) return *failed;
  // From here on, no names means a table without variables, and ReadRows then expects just empty
  // lines.
  if (reader.emptyLine()) content.names.clear();
  if (content.names.size() > static_cast<std::size_t>(kMaxVars)) {
    return NotDataFile("túl sok változót tartalmaz");
  }
  for (std::string& name : content.names) name.resize(std::min(name.size(), kMaxNameLength));
  if (Status failed = ReadRows(reader, separator, content)) return *failed;
  // A text without any separator counts as comma-separated too: with at most one variable, the
  // rows CsvRows writes hold no comma.
  content.commaSeparated = separator != ';';
  content.endsWithLineEnd = text.back() == '\n';
  return content;
}

std::string CsvHeader(const Table& table) {
  std::string text;
  for (std::int32_t var = 1; var <= table.vars(); ++var) {
    if (var > 1) text += ',';
    AppendName(text, table.Name(var));
  }
  return text + '\n';
}

// Gives an empty text when last is before first, which AppendCases takes as nothing to write. Each
// row ends with its own '\n', so the rows can go straight behind a text that ends with one.
std::string CsvRows(const Table& table, std::int32_t first, std::int32_t last) {
  std::string text;
  char number[32];
  for (std::int32_t caseNo = first; caseNo <= last; ++caseNo) {
    for (std::int32_t var = 1; var <= table.vars(); ++var) {
      if (var > 1) text += ',';
      const double value = table.Get(var, caseNo);
      // A blank cell leaves nothing between its commas, which CellValue reads back as blank.
      if (IsBlankCell(value)) continue;
      // to_chars without a precision gives the shortest text that reads back as the same double,
      // at most 24 characters, so the buffer of 32 is enough.
      text.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    }
    text += '\n';
  }
  return text;
}

}  // namespace meresszim::datafile
