#pragma once
// Where the variables and cases of an open file came from in the file as it was read, and which
// of those cells and names have been changed since: what a rewrite may copy as it stood, so that
// a rewrite changes only what it means to change.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace meresszim::datafile {

// A cell by its 0-based place in the file as read; ordered by row, then column within a row.
struct CellPlace {
  std::int32_t row = 0;
  std::int32_t column = 0;

  friend auto operator<=>(const CellPlace&, const CellPlace&) = default;
};

// What a format keeps of a file as read, for its rewrite. Each format keeps its own kind, an
// OwnSource, and takes it back through Origin::Own; any other format reads only its texts.
class Source {
 public:
  virtual ~Source() = default;
  // The cells as read that hold text instead of a number, in row order and within a row in
  // column order.
  virtual const std::vector<CellPlace>& TextCells() const = 0;
  // The text (UTF-8) of a cell among TextCells().
  virtual std::string Text(CellPlace place) const = 0;

 protected:
  explicit Source(const void* kind) : kind_(kind) {}

 private:
  friend class Origin;
  const void* kind_;  // which kind of source this is
};

// The kind of source whose class is `Kind`.
template <typename Kind>
class OwnSource : public Source {
 protected:
  OwnSource() : Source(&tag) {}

 private:
  friend class Origin;
  // Its address tells this kind from the others; writable, so that no linker folds two kinds'
  // tags into one as it may fold equal constants.
  static inline char tag = 0;
};

class Origin {
 public:
  static constexpr std::int32_t kNew = -1;

  // Nothing read: every variable and case is new. `source` may still say how to write the file.
  explicit Origin(std::shared_ptr<const Source> source = nullptr);
  // A file of `columns` variables and `rows` cases read from `source`.
  Origin(std::shared_ptr<const Source> source, std::int32_t columns, std::int32_t rows);

  const Source* source() const { return source_.get(); }
  // The source when it is of the kind `Kind`, which only the format that keeps that kind asks
  // for; null when the file was read in another format, or in none.
  template <typename Kind>
  const Kind* Own() const {
    if (source_ == nullptr || source_->kind_ != &OwnSource<Kind>::tag) return nullptr;
    return static_cast<const Kind*>(source_.get());
  }
  const std::shared_ptr<const Source>& sharedSource() const { return source_; }
  // The same origin, to be written as `source` says.
  Origin WithSource(std::shared_ptr<const Source> source) const;
  std::int32_t columns() const { return columns_; }

  // The 0-based column or row as read of variable `var` or case `caseNo`, or kNew.
  std::int32_t Column(std::int32_t var) const;
  std::int32_t Row(std::int32_t caseNo) const;
  bool Changed(CellPlace place) const;
  bool RowChanged(std::int32_t row) const { return changedRows_.contains(row); }
  bool NameChanged(std::int32_t column) const { return changedNames_.contains(column); }
  // Whether variables 1..columns() are the columns as read, in order, and any behind them new.
  bool ColumnsInPlace() const { return columnsInPlace_; }

  void AddVars(std::int32_t after, std::int32_t count);
  void AddCases(std::int32_t after, std::int32_t count);
  void DeleteCases(std::int32_t first, std::int32_t last);
  void NoteCell(std::int32_t var, std::int32_t caseNo);
  void NoteName(std::int32_t var);

  // Variable and case of the first unchanged text cell, in case order, then variable order.
  std::optional<std::pair<std::int32_t, std::int32_t>> FirstTextCell() const;
  // The text of the cell when it holds unchanged text.
  std::optional<std::string> Text(std::int32_t var, std::int32_t caseNo) const;

 private:
  static std::uint64_t Key(CellPlace place);

  std::shared_ptr<const Source> source_;
  std::int32_t columns_ = 0;
  bool tracked_ = false;
  std::vector<std::int32_t> columnMap_;  // per variable; empty when nothing was read
  std::vector<std::int32_t> rowMap_;     // per case
  bool columnsInPlace_ = true;
  std::unordered_set<std::uint64_t> changedCells_;
  std::unordered_set<std::int32_t> changedRows_;
  std::unordered_set<std::int32_t> changedNames_;
};

}  // namespace meresszim::datafile
