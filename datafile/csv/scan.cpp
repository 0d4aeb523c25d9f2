/*
 * Splits delimited text into rows of raw fields and turns a field into a number. CsvScanner::Next
 * moves one cursor through the text and hands out views into it, so the text must outlive the
 * fields. Quotes stay on until Unquoted or FieldValue takes them off.
 */
#include "datafile/csv/scan.h"

#include <algorithm>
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

std::size_t LineEndLength(std::string_view text) {
  if (text.starts_with('\n')) return 1;
  if (!text.starts_with('\r')) return 0;
  // CR CR LF is one line end of length 3; CR CR without an LF gives 1, so it reads as two.
  const std::size_t returns = std::min(text.find_first_not_of('\r'), text.size());
  return returns < text.size() && text[returns] == '\n' ? returns + 1 : 1;
}

std::size_t LineCount(std::string_view text) {
  std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  for (std::size_t at = text.find('\r'); at != std::string_view::npos;
       at = text.find('\r', at + 1)) {
    // A CR before another CR counts too: "a\r\r\nb" gives 3 for its two lines.
    lines += text.substr(at + 1, 1) != "\n";
  }
  return lines;
}

MaybeFailure CsvScanner::Next(std::vector<std::string_view>& fields) {
  fields.clear();
  rowLine_ = line_;
  rowBegin_ = at_;
  for (;;) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '"') {
      if (MaybeFailure failed = SkipQuoted()) return failed;
    } else {
      while (at_ < text_.size() && !AtLineEnd() && !AtSeparator()) ++at_;
    }
    fields.push_back(text_.substr(start, at_ - start));
    // A separator that ends the text still goes round once more, so "1;" gives two fields, the
    // second empty.
    if (at_ < text_.size() && AtSeparator()) {
      ++at_;
      continue;
    }
    rowEnd_ = at_;
    at_ += LineEndLength(text_.substr(at_));
    ++line_;
    emptyLine_ = fields.size() == 1 && fields.front().empty();
    return std::nullopt;
  }
}

MaybeFailure CsvScanner::SkipQuoted() {
  for (++at_; at_ < text_.size(); ++at_) {
    const char c = text_[at_];
    if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
      ++at_;
    } else if (c == '"') {
      ++at_;
      if (at_ == text_.size() || AtLineEnd() || AtSeparator()) return std::nullopt;
      return NotDataFile(InFileLine(rowLine_) + " hibás az idézőjelezés");
    } else if (c == '\r' || c == '\n') {
      ++line_;
      // One less than the line end's length, as the loop steps over the last byte itself.
      at_ += LineEndLength(text_.substr(at_)) - 1;
    }
  }
  return NotDataFile(InFileLine(rowLine_) + " nincs lezárva az idézőjel");
}

// The length test keeps a lone quote out, so that taking 2 off the size cannot wrap around.
bool IsQuoted(std::string_view field) { return field.size() >= 2 && field.front() == '"'; }

std::string Unquoted(std::string_view field) {
  if (!IsQuoted(field)) return std::string(field);
  std::string text;
  text.reserve(field.size() - 2);
  for (std::size_t at = 1; at + 1 < field.size(); ++at) {
    text += field[at];
    if (field[at] == '"') ++at;  // the second of a doubled quote
  }
  return text;
}

std::optional<double> FieldValue(std::string_view field, char separator) {
  const bool quoted = IsQuoted(field);
  std::string unquoted;
  if (quoted) {
    unquoted = Unquoted(field);
    field = unquoted;
  }
  field = TrimBlanks(field);
  if (field.empty()) return BlankCell();
  if (field.size() > kMaxNumberLength) return std::nullopt;
  char number[kMaxNumberLength];
  field.copy(number, field.size());
  const std::size_t comma = field.find(',');
  if (comma != std::string_view::npos) {
    // "1,5" goes on as "1.5", but a second mark on either side of the comma, as in "1.234,5" or
    // "1,234.5", makes the field text.
    if ((separator == ',' && !quoted) ||
        field.find_first_of(".,", comma + 1) != std::string_view::npos ||
        field.substr(0, comma).find('.') != std::string_view::npos) {
      return std::nullopt;
    }
    number[comma] = '.';
  }
  const std::optional<double> value = NumberOfText(std::string_view(number, field.size()));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Looks at the first mark only and does not check for a number: "a,b" gives a comma, so call it
// once FieldValue has found a value.
std::optional<char> DecimalMarkOf(std::string_view field) {
  const std::size_t mark = field.find_first_of(".,");
  if (mark == std::string_view::npos) return std::nullopt;
  return field[mark];
}

}  // namespace meresszim::datafile
