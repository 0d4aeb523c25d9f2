#pragma once
// A workbook as the .xlsx format keeps it: the package as read, the path and cells of its design
// sheet (the first visible worksheet), and the edit of that sheet that a rewrite makes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datafile/origin.h"
#include "datafile/table.h"
#include "datafile/xlsx/plan.h"
#include "datafile/xlsx/sheet.h"
#include "datafile/xlsx/zip.h"

namespace meresszim::datafile {

struct WorkbookRead {
  std::string bytes;  // the whole package
  std::string sheetPath;
  XlsxSheet sheet;
  // What a rewrite changes besides the design sheet, so that formulas are computed anew.
  std::vector<PartEdit> recalculation;

  // The edits of a rewrite whose design sheet is `sheetXml`.
  std::vector<PartEdit> Edits(std::string sheetXml) const;
};

Outcome<WorkbookRead> ReadWorkbook(std::string bytes);

// The package of a new workbook: one empty sheet.
Outcome<std::string> EmptyWorkbook();

class XlsxSource final : public OwnSource<XlsxSource> {
 public:
  XlsxSource(std::shared_ptr<const WorkbookRead> read, std::vector<CellPlace> textCells,
             std::vector<std::uint32_t> texts)
      : read_(std::move(read)), textCells_(std::move(textCells)), texts_(std::move(texts)) {}

  const WorkbookRead& read() const { return *read_; }
  const std::vector<CellPlace>& TextCells() const override { return textCells_; }
  std::string Text(CellPlace place) const override;

 private:
  std::shared_ptr<const WorkbookRead> read_;
  std::vector<CellPlace> textCells_;  // of the cases: row 0 is the sheet's second row
  std::vector<std::uint32_t> texts_;  // one per text cell: its place among the sheet's texts
};

// Hands the worksheet's XML with `table` in it to `sink` in pieces, and returns its length. With
// `copies` the sheet is the one `origin` was read from, and every cell and row whose value did not
// change keeps its markup as it stands; cells written anew keep the style of the cell they
// replace.
Outcome<std::uint64_t> WriteEditedSheet(const WorkbookRead& workbook, const Table& table,
                                        const Origin& origin, bool copies, const ByteSink& sink);
// The same for the sheet whose markup `markup` gives again, piece by piece.
Outcome<std::uint64_t> EditSheet(const XlsxSheet& sheet, const MarkupPlan::NextPiece& markup,
                                 const Table& table, const Origin& origin, bool copies,
                                 const ByteSink& sink);

}  // namespace meresszim::datafile
