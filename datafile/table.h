#pragma once
// The contents of one open data file, held in memory: the variable names and the cells, case
// after case. Variables and cases count from 1; callers check the ranges before they call.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace meresszim::datafile {

// The value of a blank cell in memory: the quiet NaN that a .sta file stores for it.
double BlankCell();
bool IsBlankCell(double value);

class Table {
 public:
  // `vars` variables named by DefaultName and `cases` blank cases.
  Table(std::int32_t vars, std::int32_t cases);
  // Takes names.size() variables and cells.size() / names.size() cases, case after case.
  Table(std::vector<std::string> names, std::int32_t cases, std::vector<double> cells);

  // "VAR" followed by the variable's number: the name of a variable nobody has named yet.
  static std::string DefaultName(std::int32_t var);

  std::int32_t vars() const { return static_cast<std::int32_t>(names_.size()); }
  std::int32_t cases() const { return cases_; }

  double Get(std::int32_t var, std::int32_t caseNo) const { return cells_[Index(var, caseNo)]; }
  void Set(std::int32_t var, std::int32_t caseNo, double value) {
    cells_[Index(var, caseNo)] = value;
  }
  const std::string& Name(std::int32_t var) const { return names_[var - 1]; }
  void SetName(std::int32_t var, std::string name) { names_[var - 1] = std::move(name); }

  // New variables and cases are blank; new variables take their default names.
  void AddVars(std::int32_t after, std::int32_t count);
  void AddCases(std::int32_t after, std::int32_t count);
  void DeleteCases(std::int32_t first, std::int32_t last);

  // The cells of cases first..last, case after case (empty when last < first).
  std::span<const double> Cases(std::int32_t first, std::int32_t last) const;
  // The number of the last case above `floor` that holds a value, or `floor` when none does.
  std::int32_t LastFilledCase(std::int32_t floor) const;

 private:
  std::size_t Index(std::int32_t var, std::int32_t caseNo) const {
    return static_cast<std::size_t>(caseNo - 1) * names_.size() + static_cast<std::size_t>(var - 1);
  }

  std::vector<std::string> names_;
  std::int32_t cases_;
  std::vector<double> cells_;
};

}  // namespace meresszim::datafile
