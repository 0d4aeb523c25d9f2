#pragma once
// The contents of one open data file, held in memory: the variable names and the cells, case
// after case. Variables and cases count from 1; callers check the ranges before they call.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace meresszim::datafile {

// The value of a blank cell in memory: the quiet NaN that a .sta file stores for it.
double BlankCell();
bool IsBlankCell(double value);

// Leaves new elements uninitialised, so that cells about to be read from a file are not written
// twice.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// Cells case after case: case k's cells are elements (k - 1) * vars .. k * vars - 1.
using Cells = std::vector<double, UninitialisedAllocator<double>>;

class Table {
 public:
  // `vars` variables named by DefaultName and `cases` blank cases.
  Table(std::int32_t vars, std::int32_t cases);
  // Takes names.size() variables and cells.size() / names.size() cases, case after case.
  Table(std::vector<std::string> names, std::int32_t cases, Cells cells);

  // "VAR" followed by the variable's number: the name of a variable nobody has named yet.
  static std::string DefaultName(std::int32_t var);

  std::int32_t vars() const { return vars_; }
  std::int32_t cases() const { return cases_; }
  // Whether the table has variable `var` and case `caseNo`.
  bool Holds(std::int32_t var, std::int32_t caseNo) const {
    return static_cast<std::uint32_t>(var - 1) < static_cast<std::uint32_t>(vars_) &&
           static_cast<std::uint32_t>(caseNo - 1) < static_cast<std::uint32_t>(cases_);
  }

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
    return static_cast<std::size_t>(caseNo - 1) * static_cast<std::size_t>(vars_) +
           static_cast<std::size_t>(var - 1);
  }

  std::vector<std::string> names_;
  std::int32_t vars_;  // names_.size(), kept at hand for the reads of every cell
  std::int32_t cases_;
  Cells cells_;
};

}  // namespace meresszim::datafile
