// meresszim show FILE: the variables and cases of a data file as an aligned table: a header row
// of whole names, then one row per case led by its number; numbers in the shortest text that reads
// back as the same value, text cells as they stand, blank cells empty: what the file holds.

#include <algorithm>
#include <ostream>
#include <vector>

#include "app/cli_experiment.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "datafile/file_formats.h"
#include "datafile/sta.h"
#include "text/exact_number.h"

namespace meresszim {
namespace {

const std::string kUsage =
    "Használat: meresszim show FÁJL\n"
    "Kiírja a FÁJL adatfájl (" +
    StaExtensionList() +
    ") változóinak nevét és\n"
    "eseteit táblázatként: a neveket teljes hosszukban, a számokat ponttal, a legrövidebb olyan\n"
    "alakban, amely pontosan a tárolt értéket adja vissza.\n";
constexpr const char* kCaseTitle = "Eset";
constexpr const char* kColumnGap = "  ";

// Characters, not bytes, so that accented names line up.
std::size_t Width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string CellText(StaHandle file, std::int16_t var, std::int32_t caseNo) {
  if (std::optional<std::string> text = StaGetText(file, var, caseNo)) return *std::move(text);
  double value = 0;
  StaGetData(file, var, caseNo, &value);
  return StaIsMissing(value) ? std::string() : ShortestText(value);
}

std::string Name(StaHandle file, std::int16_t var) { return StaGetFullVarName(file, var).value(); }

class TablePrinter {
 public:
  explicit TablePrinter(StaHandle file) : file_(file) {}

  void Print(std::ostream& out) {
    MeasureColumns();
    std::vector<std::string> row;
    row.emplace_back(kCaseTitle);
    for (std::int16_t var = 1; var <= vars_; ++var) row.push_back(Name(file_, var));
    PrintRow(out, row);
    for (std::int32_t caseNo = 1; caseNo <= cases_; ++caseNo) {
      row.assign(1, std::to_string(caseNo));
      for (std::int16_t var = 1; var <= vars_; ++var) row.push_back(CellText(file_, var, caseNo));
      PrintRow(out, row);
    }
  }

 private:
  void MeasureColumns() {
    widths_.assign(1, std::max(Width(kCaseTitle), std::to_string(cases_).size()));
    for (std::int16_t var = 1; var <= vars_; ++var) {
      std::size_t width = Width(Name(file_, var));
      for (std::int32_t caseNo = 1; caseNo <= cases_; ++caseNo) {
        width = std::max(width, Width(CellText(file_, var, caseNo)));
      }
      widths_.push_back(width);
    }
  }

  // Right-aligned cells; no blanks at the end of a line.
  void PrintRow(std::ostream& out, const std::vector<std::string>& cells) const {
    std::string line;
    for (std::size_t column = 0; column < cells.size(); ++column) {
      if (column > 0) line += kColumnGap;
      line.append(widths_[column] - Width(cells[column]), ' ');
      line += cells[column];
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }

  StaHandle file_;
  std::int16_t vars_ = StaGetNVars(file_);
  std::int32_t cases_ = StaGetNCases(file_);
  std::vector<std::size_t> widths_;
};

}  // namespace

int RunShowCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {}, kUsage.c_str(), out, err, options)) return *status;
  if (auto error = PlainCount(options, 1, "Egy adatfájl nevét kell megadni.")) {
    return FailCommand(err, error->message, kExitBadInput);
  }
  const std::string& path = options.plain.front();
  const StaHandle file = StaOpenFile(path.c_str());
  if (file == 0) return FailCommand(err, path + ": " + StaLastError(), OpenFailureStatus());
  TablePrinter(file).Print(out);
  StaCloseFile(file);
  return 0;
}

}  // namespace meresszim
