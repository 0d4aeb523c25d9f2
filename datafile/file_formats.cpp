/*
 * Picks the reader and writer for a path by its extension, and words the texts that name the
 * formats. One constant table drives it all: a path is matched to a row, and the row's function
 * hands out the format object. The extension lists and the refusal of new files are derived from
 * the same rows, so a changed row changes them too.
 */
#include "datafile/file_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "datafile/csv/file.h"
#include "datafile/limits.h"
#include "datafile/sta/file.h"
#include "datafile/stats/file.h"
#include "datafile/stats/names.h"
#include "datafile/xlsx/file.h"
#include "datafile/xlsx/sheet.h"

namespace meresszim {
namespace {

using Unit = StaNameLimit::Unit;

// The first row is also the fallback for unmatched paths, and the order of the rows is the order
// in the texts. The .csv and .txt rows share one reader and writer and differ here in whether new
// files are made.
constexpr std::array kFormats = {
    StaFileFormat{".sta", "STATISTICA adat fájl (*.sta)", false, true, StaLogging::InPlace, false,
                  StaNameLimit{datafile::kMaxNameLength, Unit::Bytes}, &datafile::StaFormat},
    StaFileFormat{".csv", "CSV adat fájl (*.csv)", true, true, StaLogging::InPlace, false,
                  std::nullopt, &datafile::CsvFormat},
    StaFileFormat{".txt", "Tagolt szövegfájl (*.txt)", true, false, StaLogging::InPlace, false,
                  std::nullopt, &datafile::CsvFormat},
    StaFileFormat{".xlsx", "XLSX munkafüzet (*.xlsx)", true, true, StaLogging::WholeFile, false,
                  StaNameLimit{datafile::kMaxCellText, Unit::Utf16Units}, &datafile::XlsxFormat},
    StaFileFormat{".sav", "SPSS adat fájl (*.sav)", true, true, StaLogging::WholeFile, true,
                  StaNameLimit{datafile::kSavNameBytes, Unit::Bytes}, &datafile::SavFormat},
    StaFileFormat{".dta", "Stata adat fájl (*.dta)", true, true, StaLogging::WholeFile, true,
                  StaNameLimit{datafile::kDtaNameCharacters, Unit::Characters},
                  &datafile::DtaFormat},
};

// Other programs' formats, which no file of this program is made under.
constexpr std::array<std::string_view, 14> kForeignExtensions = {
    ".ods",  ".xls", ".xlsm", ".xlsb",     ".numbers", ".json",  ".xml",
    ".html", ".tsv", ".por",  ".sas7bdat", ".rds",     ".rdata", ".sps"};

// Whether path ends in `extension` (lower case), in any case.
bool EndsWith(std::string_view path, std::string_view extension) {
  // The length test comes first, or the subtraction would reach before the start of a short path.
  // Only the path is lowered, so "A.CSV" matches ".csv" but an upper-case table entry would match
  // nothing. The cast is needed because tolower is undefined for the negative values that UTF-8
  // bytes can have as char.
  return path.size() >= extension.size() &&
         std::equal(
             extension.begin(), extension.end(), path.end() - extension.size(),
             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::span<const StaFileFormat> StaFileFormats() { return kFormats; }

const StaFileFormat& StaFileFormatFor(std::string_view path) {
  // The dot is part of the match, so "a.xlsx" does not match ".xls".
  const auto found = std::find_if(kFormats.begin(), kFormats.end(), [path](const auto& format) {
    return EndsWith(path, format.extension);
  });
  return found == kFormats.end() ? kFormats.front() : *found;
}

namespace datafile {

const Format& FormatFor(const std::string& path) { return StaFileFormatFor(path).format(); }

}  // namespace datafile

namespace {

// The extensions of the formats that `keep` keeps, as a text lists them.
template <typename Keep>
std::string ExtensionList(Keep keep) {
  std::vector<std::string_view> kept;
  for (const StaFileFormat& format : kFormats) {
    if (keep(format)) kept.push_back(format.extension);
  }
  std::string list;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // With three entries the second gets a comma before it and the third " vagy "; a lone entry
    // gets neither.
    if (i > 0) list += i + 1 == kept.size() ? " vagy " : ", ";
    list += kept[i];
  }
  return list;
}

}  // namespace

std::string StaExtensionList() {
  return ExtensionList([](const StaFileFormat&) { return true; });
}

std::string StaNewFileExtensionList() {
  return ExtensionList([](const StaFileFormat& format) { return format.newFiles; });
}

std::optional<std::string> StaNewFileRefusal(std::string_view path) {
  const StaFileFormat& format = StaFileFormatFor(path);
  const auto foreign =
      std::find_if(kForeignExtensions.begin(), kForeignExtensions.end(),
                   [path](std::string_view extension) { return EndsWith(path, extension); });
  // StaFileFormatFor also returns .sta for an unmatched path, so the extension is tested again to
  // tell a match from the fallback. "a.txt" matches its row and is refused by newFiles; "a.ods"
  // falls back and is refused as foreign; "a.dat" is in neither table and passes, to be written as
  // .sta.
  const bool refused =
      EndsWith(path, format.extension) ? !format.newFiles : foreign != kForeignExtensions.end();
  if (!refused) return std::nullopt;
  const std::string_view extension =
      foreign != kForeignExtensions.end() ? *foreign : format.extension;
  return "„" + std::string(extension) +
         "” kiterjesztésű új fájlt a program nem ír; új fájl ezekben a formátumokban készülhet: " +
         StaNewFileExtensionList() + ".";
}

}  // namespace meresszim
