/*
 * Lays a class report out as a table of text cells and turns that table into a data file or its
 * bytes. ReportFileTable fixes the columns; SaveReportFile joins them into a plain comma-separated
 * file in a temporary folder, which the data-file library opens and saves again at the wanted
 * path. ReportFileBytes has SaveReportFile write into another temporary folder and reads the
 * result back. Both folders vanish when their functions return.
 */
#include "classroom/report_file.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "classroom/csv_field.h"
#include "model/factor_value.h"
#include "text/exact_number.h"

namespace meresszim {
namespace {

std::string Number(const std::optional<double>& value) { return value ? ShortestText(*value) : ""; }

// The value of factor f (from 0) at the optimum, for the model factors only.
std::optional<double> OptimumAt(const StudentReport& s, std::size_t f) {
  if (!s.optimum) return std::nullopt;
  // FactorA and FactorB count from 1, so FactorA = 2 matches f = 1. A 0 would wrap to a huge
  // number that no column index reaches.
  if (f == static_cast<std::size_t>(s.state.FactorA - 1)) return s.optimum->a;
  if (f == static_cast<std::size_t>(s.state.FactorB - 1)) return s.optimum->b;
  return std::nullopt;
}

// Past the end there is no value, so a student with an empty bestPlace still gets a blank cell for
// every factor and the later columns stay aligned.
std::optional<double> At(const std::vector<double>& values, std::size_t f) {
  return f < values.size() ? std::optional<double>(values[f]) : std::nullopt;
}

}  // namespace

// Names and rows are built by separate code and must keep the same order and length. With two
// factors both have 14 cells: 4 leading, 2 for the best place, 1 + 2 for the optimum, 1 + 2 for
// the distances and 2 closing.
ReportTable ReportFileTable(const ClassReport& report) {
  ReportTable table;
  auto& names = table.names;
  names = {"nev", "meresek", "keret", "legjobb"};
  const auto n = static_cast<std::size_t>(report.factorCount);
  for (std::size_t f = 0; f < n; ++f) names.push_back("legjobb_" + FactorName(int(f) + 1));
  names.push_back("optimum");
  for (std::size_t f = 0; f < n; ++f) names.push_back("optimum_" + FactorName(int(f) + 1));
  names.push_back("tavolsag");
  for (std::size_t f = 0; f < n; ++f) names.push_back("tavolsag_" + FactorName(int(f) + 1));
  names.insert(names.end(), {"elteres", "utolso"});
  const std::string budget = report.budget ? std::to_string(*report.budget) : "";
  for (const StudentReport& s : report.students) {
    std::vector<std::string> row = {s.name, std::to_string(s.used), budget, Number(s.best)};
    for (std::size_t f = 0; f < n; ++f) row.push_back(Number(At(s.bestPlace, f)));
    row.push_back(Number(s.optimumValue));
    for (std::size_t f = 0; f < n; ++f) row.push_back(Number(OptimumAt(s, f)));
    row.push_back(Number(s.distance));
    for (std::size_t f = 0; f < n; ++f) {
      row.push_back(Number(f < s.factorDistance.size() ? s.factorDistance[f] : std::nullopt));
    }
    row.insert(row.end(), {Number(s.resultGap), s.lastTime});
    table.rows.push_back(std::move(row));
  }
  return table;
}

namespace {

// A folder of our own under /tmp, removed with its files however its owner leaves.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X's in place, so path_ must be a writable array. An empty path_ marks
    // failure and keeps the destructor from removing anything.
    if (mkdtemp(path_) == nullptr) path_[0] = '\0';
  }
  ~TempFolder() {
    std::error_code ignored;
    if (path_[0] != '\0') std::filesystem::remove_all(path_, ignored);
  }
  bool made() const { return path_[0] != '\0'; }
  std::string File(const std::string& name) const { return std::string(path_) + "/" + name; }

 private:
  // 28 characters and the terminating zero.
  char path_[29] = "/tmp/meresszim-report-XXXXXX";
};

constexpr const char* kNoTempFolder = "Nem készíthető ideiglenes mappa a jelentésnek.";

}  // namespace

// The rows written as a plain .csv in a folder of our own, then saved by the data-file library in
// the format and dialect of `path`.
std::optional<std::string> SaveReportFile(const ClassReport& report, const std::string& path,
                                          const StaCsvDialect& dialect) {
  const ReportTable table = ReportFileTable(report);
  std::string text;
  for (std::size_t i = 0; i < table.names.size(); ++i) text += (i ? "," : "") + table.names[i];
  for (const auto& row : table.rows) {
    text += '\n';
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + CsvField(row[i], ',');
  }
  const TempFolder folder;
  if (!folder.made()) return kNoTempFolder;
  const std::string plain = folder.File("jelentes.csv");
  // Holds the first error; the later steps run only while it is empty, and a file that was opened
  // is closed either way.
  std::optional<std::string> failure;
  if (StaWriteWholeFile(plain.c_str(), text + '\n') != 0) failure = StaLastError();
  const StaHandle file = failure ? 0 : StaOpenFile(plain.c_str());
  if (!failure && file == 0) failure = StaLastError();
  if (!failure && StaSaveFileAs(file, path.c_str(), dialect) != 0) {
    failure = path + ": " + StaLastError();
  }
  if (file != 0) StaCloseWithoutSaving(file);
  return failure;
}

Result<std::string> ReportFileBytes(const ClassReport& report, const std::string& extension) {
  const TempFolder folder;
  if (!folder.made()) return Error{kNoTempFolder};
  // SaveReportFile makes a folder of its own for its intermediate file, so the shared name
  // jelentes.csv does not clash.
  const std::string path = folder.File("jelentes." + extension);
  if (auto failure = SaveReportFile(report, path, StaCsvDialect{})) return Error{*failure};
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (!file) return Error{path + ": nem olvasható."};
  return bytes.str();
}

}  // namespace meresszim
