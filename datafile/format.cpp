#include "datafile/format.h"

#include <algorithm>
#include <cctype>

namespace meresszim::datafile {

const Format& FormatFor(const std::string& path) {
  constexpr std::string_view kCsv = ".csv";
  const bool csv =
      path.size() >= kCsv.size() &&
      std::equal(kCsv.begin(), kCsv.end(), path.end() - kCsv.size(),
                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  return csv ? CsvFormat() : StaFormat();
}

}  // namespace meresszim::datafile
