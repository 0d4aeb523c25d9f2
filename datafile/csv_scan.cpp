/*
 * Splits .csv text into rows of fields and reads a field as text or as a number. CsvScanner::Next
 * collects one row as views into the scanned text, leaving quoted fields to SkipQuoted and keeping
 * their quotes on. The quotes come off in Unquoted, which FieldValue calls before it looks for a
 * number. The views hold only as long as the text behind them.
 */
#include "datafile/csv_scan.h"

#include <cmath>

#include "datafile/table.h"
#include "text/blanks.h"
#include "text/exact_number.h"

namespace meresszim::datafile {
namespace {

// Longer than any number written as text that a cell could hold.
constexpr std::size_t kMaxNumberLength = 400;

}  // namespace

std::string InFileLine(int line) { return "a fájl " + std::to_string(line) + ". sorában"; }

Status CsvScanner::Next(std::vector<std::string_view>& fields) {
  fields.clear();
  rowLine_ = line_;
  rowBegin_ = at_;
  for (;;) {
    const std::size_t start = at_;
    std::string_view field;
    if (at_ < text_.size() && text_[at_] == '"') {
      if (Status failed = SkipQuoted()) return failed;
      field = text_.substr(start, at_ - start);
      if (at_ < text_.size() && text_[at_] == '\r') ++at_;  // SkipQuoted saw the line end
    } else {
      while (at_ < text_.size() && text_[at_] != '\n' && !AtSeparator()) ++at_;
      field = text_.substr(start, at_ - start);
      // Carriage returns before the line end belong to it.
      while (field.ends_with('\r') && (at_ == text_.size() || !AtSeparator())) {
        field.remove_suffix(1);
      }
    }
    fields.push_back(field);
    if (at_ < text_.size() && AtSeparator()) {
      ++at_;
      continue;
    }
    // Counted from the field, not from at_, so that the carriage returns of the line end stay
    // outside the row.
    rowEnd_ = start + field.size();
    if (at_ < text_.size()) ++at_;  // the '\n'
    ++line_;
    emptyLine_ = fields.size() == 1 && fields.front().empty();
    return std::nullopt;
  }
}

Status CsvScanner::SkipQuoted() {
  for (++at_; at_ < text_.size(); ++at_) {
    const char c = text_[at_];
    if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
      ++at_;
    } else if (c == '"') {
      ++at_;
      const bool lineEnd = text_.substr(at_).starts_with("\r\n") ||
                           text_.substr(at_).starts_with('\n') || at_ == text_.size() ||
                           (at_ + 1 == text_.size() && text_[at_] == '\r');
      if (lineEnd || AtSeparator()) return std::nullopt;
      return NotDataFile(InFileLine(rowLine_) + " hibás az idézőjelezés");
    } else {
      line_ += c == '\n';
    }
  }
  return NotDataFile(InFileLine(rowLine_) + " nincs lezárva az idézőjel");
}

// The front is enough for a scanned field: SkipQuoted lets one that starts with a quote through
// only with its closing quote.
bool IsQuoted(std::string_view field) { return field.size() >= 2 && field.front() == '"'; }

std::string Unquoted(std::string_view field) {
  if (!IsQuoted(field)) return std::string(field);
  std::string text;
  text.reserve(field.size() - 2);
  // The six characters "a""b" give a"b: the outer quotes are never visited, and the inner pair
  // adds one.
  for (std::size_t at = 1; at + 1 < field.size(); ++at) {
    text += field[at];
    if (field[at] == '"') ++at;  // the second of a doubled quote
  }
  return text;
}

std::optional<double> FieldValue(std::string_view field, char separator) {
  std::string unquoted;
  if (IsQuoted(field)) {
    unquoted = Unquoted(field);
    field = unquoted;
  }
  field = TrimBlanks(field);
  if (field.empty()) return BlankCell();
  // Must come before the copy, since number has room for just this many characters.
  if (field.size() > kMaxNumberLength) return std::nullopt;
  char number[kMaxNumberLength];
  field.copy(number, field.size());
  const std::size_t comma = field.find(',');
  if (comma != std::string_view::npos) {
    // A comma can only be the decimal mark, and only once: with ';' the field 1,5 becomes 1.5,
    // while 1,234,5 and 1.234,5 are not numbers.
    if (separator == ',' || field.find_first_of(".,", comma + 1) != std::string_view::npos ||
        field.substr(0, comma).find('.') != std::string_view::npos) {
      return std::nullopt;
    }
    number[comma] = '.';
  }
  const std::optional<double> value = NumberOfText(std::string_view(number, field.size()));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The first mark decides, so 1.234,5 gives '.'; a field such as 12 tells nothing.
std::optional<char> DecimalMarkOf(std::string_view field) {
  const std::size_t mark = field.find_first_of(".,");
  if (mark == std::string_view::npos) return std::nullopt;
  return field[mark];
}

}  // namespace meresszim::datafile
