/*
 * Keeps, for each current variable and case, its 0-based place in the file as read, or kNew.
 * Insertions and deletions edit only these maps, while changes are recorded by place as read, so
 * they stay correct when numbers shift. Text and FirstTextCell combine both with the source's
 * sorted text cells to find text that still stands. An origin made without sizes is untracked: its
 * maps stay empty and everything counts as new.
 */
#include "datafile/origin.h"

#include <algorithm>
#include <numeric>

namespace meresszim::datafile {

Origin::Origin(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

Origin::Origin(std::shared_ptr<const Source> source, std::int32_t columns, std::int32_t rows)
    : source_(std::move(source)),
      columns_(columns),
      tracked_(true),
      columnMap_(static_cast<std::size_t>(columns)),
      rowMap_(static_cast<std::size_t>(rows)) {
  std::iota(columnMap_.begin(), columnMap_.end(), 0);
  std::iota(rowMap_.begin(), rowMap_.end(), 0);
}

Origin Origin::WithSource(std::shared_ptr<const Source> source) const {
  Origin origin = *this;
  origin.source_ = std::move(source);
  return origin;
}

std::int32_t Origin::Column(std::int32_t var) const {
  // A var of 0 wraps to a huge index and so gives kNew, as does a number past the end.
  const auto at = static_cast<std::size_t>(var - 1);
  return at < columnMap_.size() ? columnMap_[at] : kNew;
}

std::int32_t Origin::Row(std::int32_t caseNo) const {
  const auto at = static_cast<std::size_t>(caseNo - 1);
  return at < rowMap_.size() ? rowMap_[at] : kNew;
}

std::uint64_t Origin::Key(CellPlace place) {
  // Row in the high half, column in the low: row 2, column 3 gives 0x0000000200000003.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(place.row)) << 32) |
         static_cast<std::uint32_t>(place.column);
}

bool Origin::Changed(CellPlace place) const {
  return changedRows_.contains(place.row) && changedCells_.contains(Key(place));
}

void Origin::AddVars(std::int32_t after, std::int32_t count) {
  if (!tracked_) return;
  // Only an insertion before a column as read breaks the order: [0,1,2] with one added after 1
  // becomes [0,-1,1,2], while one added after 3 leaves the columns in place.
  if (after < static_cast<std::int32_t>(columnMap_.size()) &&
      std::any_of(columnMap_.begin() + after, columnMap_.end(),
                  [](std::int32_t column) { return column != kNew; })) {
    columnsInPlace_ = false;
  }
  columnMap_.insert(columnMap_.begin() + after, static_cast<std::size_t>(count), kNew);
}

void Origin::AddCases(std::int32_t after, std::int32_t count) {
  if (!tracked_) return;
  rowMap_.insert(rowMap_.begin() + after, static_cast<std::size_t>(count), kNew);
}

void Origin::DeleteCases(std::int32_t first, std::int32_t last) {
  if (!tracked_) return;
  // Both ends are 1-based and included: 2 to 3 erases indexes 1 and 2.
  rowMap_.erase(rowMap_.begin() + (first - 1), rowMap_.begin() + last);
}

void Origin::NoteCell(std::int32_t var, std::int32_t caseNo) {
  const CellPlace place{Row(caseNo), Column(var)};
  // A new cell has no text as read to protect, so its change needs no record.
  if (place.row == kNew || place.column == kNew) return;
  changedRows_.insert(place.row);
  changedCells_.insert(Key(place));
}

void Origin::NoteName(std::int32_t var) {
  const std::int32_t column = Column(var);
  if (column != kNew) changedNames_.insert(column);
}

std::optional<std::pair<std::int32_t, std::int32_t>> Origin::FirstTextCell() const {
  if (!tracked_ || source_->TextCells().empty()) return std::nullopt;
  const std::vector<CellPlace>& texts = source_->TextCells();
  // A new case has row -1, which matches no text cell, so it is passed over without a check of its
  // own.
  for (std::size_t k = 0; k < rowMap_.size(); ++k) {
    const std::int32_t row = rowMap_[k];
    // The row's first place: columns count from 0.
    auto at = std::lower_bound(texts.begin(), texts.end(), CellPlace{row, 0});
    std::optional<std::int32_t> firstVar;
    for (; at != texts.end() && at->row == row; ++at) {
      if (Changed(*at)) continue;
      const auto var = std::find(columnMap_.begin(), columnMap_.end(), at->column);
      const auto number = static_cast<std::int32_t>(var - columnMap_.begin()) + 1;
      if (var != columnMap_.end() && (!firstVar || number < *firstVar)) firstVar = number;
    }
    if (firstVar) return std::pair{*firstVar, static_cast<std::int32_t>(k) + 1};
  }
  return std::nullopt;
}

std::optional<std::string> Origin::Text(std::int32_t var, std::int32_t caseNo) const {
  const CellPlace place{Row(caseNo), Column(var)};
  // In an untracked origin every place is kNew, so this returns before source_, which may be null,
  // is used.
  if (place.row == kNew || place.column == kNew || Changed(place)) return std::nullopt;
  const std::vector<CellPlace>& texts = source_->TextCells();
  if (!std::binary_search(texts.begin(), texts.end(), place)) return std::nullopt;
  return source_->Text(place);
}

}  // namespace meresszim::datafile
