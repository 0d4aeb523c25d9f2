#include "datafile/format.h"

#include <algorithm>
#include <cctype>

#include "datafile/stats_file.h"

namespace meresszim::datafile {

namespace {

bool EndsWith(const std::string& path, std::string_view extension) {
  return path.size() >= extension.size() &&
         std::equal(
             extension.begin(), extension.end(), path.end() - extension.size(),
             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

const Format& FormatFor(const std::string& path) {
  if (EndsWith(path, ".csv")) return CsvFormat();
  if (EndsWith(path, ".xlsx")) return XlsxFormat();
  if (EndsWith(path, ".sav")) return SavFormat();
  if (EndsWith(path, ".dta")) return DtaFormat();
  return StaFormat();
}

}  // namespace meresszim::datafile
