#pragma once
// The class report as a data file: the columns of `class report --out` (.csv, .xlsx) and the file
// itself, written by the data-file library. The command and the instructor's page share it.

#include <optional>
#include <string>
#include <vector>

#include "classroom/class_report.h"
#include "datafile/sta.h"

namespace meresszim {

struct ReportTable {
  std::vector<std::string> names;              // nev, meresek, keret, legjobb, ...
  std::vector<std::vector<std::string>> rows;  // one per student, numbers exact, blank for none
};
ReportTable ReportFileTable(const ClassReport& report);

// Writes the report to path, in the format its extension names (.csv in `dialect`, .xlsx, or any
// other the library writes), all or nothing; a message when it cannot.
std::optional<std::string> SaveReportFile(const ClassReport& report, const std::string& path,
                                          const StaCsvDialect& dialect);

// The bytes of the report file of that extension ("csv", "xlsx"), as SaveReportFile writes it.
Result<std::string> ReportFileBytes(const ClassReport& report, const std::string& extension);

}  // namespace meresszim
