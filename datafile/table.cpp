#include "datafile/table.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace meresszim::datafile {

// A quiet NaN, whose bits a .sta file stores as they are.
constexpr std::uint64_t kBlankBits = 0x7FF8'0000'0000'0000;

double BlankCell() { return std::bit_cast<double>(kBlankBits); }

bool IsBlankCell(double value) { return std::isnan(value); }

Table::Table(std::int32_t vars, std::int32_t cases)
    : vars_(vars),
      cases_(cases),
      cells_(static_cast<std::size_t>(vars) * static_cast<std::size_t>(cases), BlankCell()) {
  names_.reserve(static_cast<std::size_t>(vars));
  for (std::int32_t var = 1; var <= vars; ++var) names_.push_back(DefaultName(var));
}

Table::Table(std::vector<std::string> names, std::int32_t cases, Cells cells)
    : names_(std::move(names)),
      vars_(static_cast<std::int32_t>(names_.size())),
      cases_(cases),
      cells_(std::move(cells)) {}

std::string Table::DefaultName(std::int32_t var) { return "VAR" + std::to_string(var); }

// The cells are spread out in place, from the last case back, so that a large table is not held
// twice: within the room the cells have (a .csv file's leaves room for one more variable), or in
// room made for them once.
void Table::AddVars(std::int32_t after, std::int32_t count) {
  const auto oldVars = static_cast<std::size_t>(vars());
  const auto newVars = oldVars + static_cast<std::size_t>(count);
  const auto cases = static_cast<std::size_t>(cases_);
  const auto at = static_cast<std::size_t>(after);
  cells_.reserve(newVars * cases);
  cells_.resize(newVars * cases);
  // Case k moves up to its new place, which lies at or after its old one; the cases below it have
  // not moved yet, and its cells behind `after` move first, so nothing is overwritten unread.
  for (std::size_t row = cases; row-- > 0;) {
    const double* from = cells_.data() + row * oldVars;
    double* to = cells_.data() + row * newVars;
    std::copy_backward(from + at, from + oldVars, to + newVars);
    std::fill(to + at, to + at + static_cast<std::size_t>(count), BlankCell());
    std::copy_backward(from, from + at, to + at);
  }
  for (std::int32_t k = 0; k < count; ++k) {
    names_.insert(names_.begin() + after + k, DefaultName(after + k + 1));
  }
  vars_ += count;
}

void Table::AddCases(std::int32_t after, std::int32_t count) {
  const auto at = static_cast<std::size_t>(after) * names_.size();
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(at),
                static_cast<std::size_t>(count) * names_.size(), BlankCell());
  cases_ += count;
}

void Table::DeleteCases(std::int32_t first, std::int32_t last) {
  const auto span = Cases(first, last);
  const auto begin = cells_.begin() + (span.data() - cells_.data());
  cells_.erase(begin, begin + static_cast<std::ptrdiff_t>(span.size()));
  cases_ -= last - first + 1;
}

std::span<const double> Table::Cases(std::int32_t first, std::int32_t last) const {
  if (last < first) return {};
  const std::size_t rows = static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1;
  return {cells_.data() + (static_cast<std::size_t>(first) - 1) * names_.size(),
          rows * names_.size()};
}

std::int32_t Table::LastFilledCase(std::int32_t floor) const {
  if (vars_ == 0) return floor;  // cases without variables hold nothing
  for (std::int32_t caseNo = cases_; caseNo > floor; --caseNo) {
    const auto row = Cases(caseNo, caseNo);
    if (!std::all_of(row.begin(), row.end(), IsBlankCell)) return caseNo;
  }
  return floor;
}

}  // namespace meresszim::datafile
