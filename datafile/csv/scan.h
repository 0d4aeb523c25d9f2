#pragma once
// Splitting .csv text into rows of fields as they are written (quotes and all), and reading a
// field's value.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/csv_dialect.h"
#include "datafile/failure.h"

namespace meresszim::datafile {

// "a fájl N. sorában": where in the file a message points.
std::string InFileLine(int line);

// A line ends in LF, in CR (Excel for the Mac), or in CRs followed by LF (CRLF among them, and
// the CR that a second conversion adds before it). The length of the line end `text` starts
// with, or 0.
std::size_t LineEndLength(std::string_view text);
// The lines of `text`, or a few more: never fewer.
std::size_t LineCount(std::string_view text);

class CsvScanner {
 public:
  CsvScanner(std::string_view text, char separator) : text_(text), separator_(separator) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  // Passes over `count` bytes before the first row (a byte-order mark).
  void Skip(std::size_t count) { at_ += count; }
  // Where the next row starts.
  std::size_t at() const { return at_; }
  // The text not scanned yet.
  std::string_view Rest() const { return text_.substr(at_); }
  // Splits the next row. Fails, naming the line, on a quote that is not closed or is followed by
  // something other than a separator or a line end.
  MaybeFailure Next(std::vector<std::string_view>& fields);

  // Of the row read last: where it starts and ends in the text (without its line end), the line
  // on which it starts, and whether it was an empty line.
  std::size_t rowBegin() const { return rowBegin_; }
  std::size_t rowEnd() const { return rowEnd_; }
  int line() const { return rowLine_; }
  bool emptyLine() const { return emptyLine_; }

 private:
  bool AtSeparator() const { return separator_ != kNoSeparator && text_[at_] == separator_; }
  bool AtLineEnd() const { return text_[at_] == '\n' || text_[at_] == '\r'; }
  MaybeFailure SkipQuoted();

  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  std::size_t rowBegin_ = 0;
  std::size_t rowEnd_ = 0;
  int line_ = 1;
  int rowLine_ = 1;
  bool emptyLine_ = true;
};

bool IsQuoted(std::string_view field);
// The field's text: quotes taken off and doubled quotes made single.
std::string Unquoted(std::string_view field);
// The field's number: blank for a field of blanks, nothing for a field that is not a finite
// number. A decimal comma counts unless `separator` is ',' and the field is not quoted.
std::optional<double> FieldValue(std::string_view field, char separator);
// The decimal mark a number field was written with, or nothing for a whole number.
std::optional<char> DecimalMarkOf(std::string_view field);

}  // namespace meresszim::datafile
