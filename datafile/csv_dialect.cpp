#include "datafile/csv_dialect.h"

#include <atomic>

namespace meresszim::datafile {
namespace {

std::atomic<char> newSeparator{','};
std::atomic<char> newDecimalMark{'.'};

}  // namespace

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
