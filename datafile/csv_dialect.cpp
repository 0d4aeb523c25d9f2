/*
 * Keeps the separator and decimal mark for new files in two atomics that the whole program shares;
 * NewFileDialect copies them into a dialect whose other fields keep their defaults, so a later
 * change leaves dialects already handed out alone.
 */
#include "datafile/csv_dialect.h"

#include <atomic>

namespace meresszim::datafile {
namespace {

std::atomic<char> newSeparator{','};
std::atomic<char> newDecimalMark{'.'};

}  // namespace

std::string_view LineEndText(CsvLineEnd lineEnd) {
  switch (lineEnd) {
    case CsvLineEnd::CrLf:
      return "\r\n";
    case CsvLineEnd::Cr:
      return "\r";
    case CsvLineEnd::Lf:
      break;
  }
  return "\n";
}

void SetNewFileDialect(char separator, char decimalMark) {
  newSeparator = separator;
  newDecimalMark = decimalMark;
}

CsvDialect NewFileDialect() {
  CsvDialect dialect;
  dialect.separator = newSeparator;
  dialect.decimalMark = newDecimalMark;
  return dialect;
}

}  // namespace meresszim::datafile
