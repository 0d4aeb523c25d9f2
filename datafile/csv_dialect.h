#pragma once
// How a .csv file writes its table. Real tools write ',' with a decimal dot, ';' with a decimal
// comma or a dot, or a tab with either; LF, CRLF or CR; UTF-8 with or without a byte-order mark,
// Windows-1250, or UTF-16 with a byte-order mark. A file read keeps its dialect when it is
// rewritten; a new file takes the dialect of the user's number settings.

#include <optional>
#include <string_view>

#include "datafile/text_encoding.h"

namespace meresszim::datafile {

// The separator of a file read with one column: nothing to separate.
inline constexpr char kNoSeparator = '\0';

enum class CsvLineEnd : char { Lf, CrLf, Cr };

struct CsvDialect {
  char separator = ',';
  char decimalMark = '.';
  CsvLineEnd lineEnd = CsvLineEnd::Lf;  // of the rows written anew
  bool finalLineEnd = true;             // a line end after the last row
  bool byteOrderMark = false;
  bool windows1250 = false;
  // A file in UTF-16 (always with its byte-order mark) in this byte order; its text is UTF-8 in
  // memory, byte-order mark and all, and goes back to UTF-16 whole when it is written.
  std::optional<ByteOrder> utf16{};
  bool quotedNames = false;    // every name in quotes
  bool quotedNumbers = false;  // every number in quotes

  // The separator of the rows written: a file read with one column gets the one that goes with
  // its decimal mark.
  char WrittenSeparator() const {
    if (separator != kNoSeparator) return separator;
    return decimalMark == ',' ? ';' : ',';
  }
  bool operator==(const CsvDialect&) const = default;
};

// The text of a line end.
std::string_view LineEndText(CsvLineEnd lineEnd);

// The dialect of new files: separator and decimal mark as given, LF, UTF-8 without a byte-order
// mark. Until the program sets it, ',' and a dot. Its decimal mark is also that of a tab file
// read without one.
void SetNewFileDialect(char separator, char decimalMark);
CsvDialect NewFileDialect();

}  // namespace meresszim::datafile
