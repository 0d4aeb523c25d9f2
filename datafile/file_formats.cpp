#include "datafile/file_formats.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "datafile/format.h"
#include "datafile/sta_format.h"
#include "datafile/stats_file.h"
#include "datafile/stats_names.h"
#include "datafile/xlsx_sheet.h"

namespace meresszim {
namespace {

using Unit = StaNameLimit::Unit;

constexpr std::array kFormats = {
    StaFileFormat{".sta", "STATISTICA adat fájl (*.sta)", false, StaLogging::InPlace,
                  StaNameLimit{datafile::kMaxNameLength, Unit::Bytes}, &datafile::StaFormat},
    StaFileFormat{".csv", "CSV adat fájl (*.csv)", true, StaLogging::InPlace, std::nullopt,
                  &datafile::CsvFormat},
    StaFileFormat{".xlsx", "XLSX munkafüzet (*.xlsx)", true, StaLogging::WholeFile,
                  StaNameLimit{datafile::kMaxCellText, Unit::Utf16Units}, &datafile::XlsxFormat},
    StaFileFormat{".sav", "SPSS adat fájl (*.sav)", true, StaLogging::WholeFile,
                  StaNameLimit{datafile::kSavNameBytes, Unit::Bytes}, &datafile::SavFormat},
    StaFileFormat{".dta", "Stata adat fájl (*.dta)", true, StaLogging::WholeFile,
                  StaNameLimit{datafile::kDtaNameCharacters, Unit::Characters},
                  &datafile::DtaFormat},
};

// Whether path ends in `extension` (lower case), in any case.
bool EndsWith(std::string_view path, std::string_view extension) {
  return path.size() >= extension.size() &&
         std::equal(
             extension.begin(), extension.end(), path.end() - extension.size(),
             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::span<const StaFileFormat> StaFileFormats() { return kFormats; }

const StaFileFormat& StaFileFormatFor(std::string_view path) {
  const auto found = std::find_if(kFormats.begin(), kFormats.end(), [path](const auto& format) {
    return EndsWith(path, format.extension);
  });
  return found == kFormats.end() ? kFormats.front() : *found;
}

namespace datafile {

const Format& FormatFor(const std::string& path) { return StaFileFormatFor(path).format(); }

}  // namespace datafile

std::string StaExtensionList() {
  std::string list;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (i > 0) list += i + 1 == kFormats.size() ? " vagy " : ", ";
    list += kFormats[i].extension;
  }
  return list;
}

}  // namespace meresszim
