// The edit of a worksheet: rows and cells that did not change are copied byte for byte; new and
// changed cells are written in their place, in column order, numbers in their shortest exact form
// and texts as inline strings, so that no other part of the package has to change.

#include <algorithm>

#include "datafile/xlsx/plan.h"
#include "datafile/xlsx/workbook.h"
#include "text/exact_number.h"
#include "text/markup.h"

namespace meresszim::datafile {
namespace {

bool NeedsPreserve(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r";
  return !text.empty() && (kSpace.find(text.front()) != std::string_view::npos ||
                           kSpace.find(text.back()) != std::string_view::npos);
}

class SheetEdit {
 public:
  SheetEdit(const XlsxSheet& sheet, MarkupPlan& plan, const Table& table, const Origin& origin,
            bool copies)
      : sheet_(sheet), plan_(plan), table_(table), origin_(origin), copies_(copies) {}

  // The dimension and the sheet's data, whichever comes first, then the rest as it stands.
  Outcome<std::uint64_t> Run() {
    const bool dimensionFirst = sheet_.dimension && sheet_.dimension->begin < sheet_.dataBegin;
    if (dimensionFirst) EditDimension();
    EditData();
    if (sheet_.dimension && !dimensionFirst) EditDimension();
    return plan_.Finish();
  }

 private:
  void EditDimension() {
    plan_.CopyTo(sheet_.dimension->begin);
    plan_.Insert(Dimension(sheet_.dimension->ref));
    plan_.SkipTo(sheet_.dimension->end);
  }

  void EditData() {
    if (sheet_.dataTagEnd == sheet_.dataEnd) {
      // <sheetData/>: opened, so that rows fit in.
      plan_.CopyTo(sheet_.dataBegin);
      plan_.Insert('<' + sheet_.prefix + "sheetData>");
      Rows();
      plan_.Insert("</" + sheet_.prefix + "sheetData>");
      plan_.SkipTo(sheet_.dataEnd);
    } else {
      plan_.CopyTo(sheet_.dataTagEnd);
      Rows();
      plan_.CopyTo(sheet_.dataCloseBegin);
    }
  }

  // The sheet's rows: row 0 the names, row k case k. Rows of deleted cases are left out; the
  // rows behind the cases read, which held no value, stay as they were unless a case fills them.
  void Rows() {
    const std::int32_t last = table_.cases();
    const std::int32_t lastRead = copies_ ? LastCaseRow(sheet_) : 0;
    std::int32_t next = 0;
    for (const XlsxRow& row : copies_ ? sheet_.rows : std::vector<XlsxRow>{}) {
      for (; next <= last && next < row.row; ++next) NewRow(next);
      plan_.CopyTo(row.begin);
      if (row.row > last) {
        if (row.row <= lastRead) plan_.SkipTo(row.end);
        continue;
      }
      EditRow(row);
      next = row.row + 1;
    }
    for (; next <= last; ++next) NewRow(next);
  }

  // Whether the cell of sheet row `row` and variable `var` still holds what was read there.
  bool Kept(std::int32_t row, std::int32_t var) const {
    if (!copies_ || origin_.Column(var) != var - 1) return false;
    if (row == 0) return !origin_.NameChanged(var - 1);
    return origin_.Row(row) == row - 1 && !origin_.Changed({row - 1, var - 1});
  }

  void NewRow(std::int32_t row) {
    std::string cells;
    for (std::int32_t var = 1; var <= table_.vars(); ++var) Cell(cells, row, var, {});
    // The last case stays in the sheet even when it is blank.
    if (cells.empty() && (row == 0 || row != table_.cases())) return;
    const std::string start = '<' + sheet_.prefix + "row r=\"" + std::to_string(row + 1) + '"';
    if (cells.empty()) {
      plan_.Insert(start + "/>");
    } else {
      plan_.Insert(start + '>' + cells + "</" + sheet_.prefix + "row>");
    }
  }

  void EditRow(const XlsxRow& row) {
    const bool closesItself = row.tagEnd == row.end;
    std::string tail;  // what goes before the end tag
    std::uint32_t at = row.firstCell;
    const std::uint32_t end = row.firstCell + row.cellCount;
    for (std::int32_t var = 1; var <= table_.vars(); ++var) {
      if (Kept(row.row, var)) continue;
      while (at < end && sheet_.cells[at].column < var - 1) ++at;
      const XlsxCell* existing =
          at < end && sheet_.cells[at].column == var - 1 ? &sheet_.cells[at] : nullptr;
      std::string cell;
      Cell(cell, row.row, var,
           existing != nullptr ? sheet_.styles[existing->style] : std::string_view());
      if (existing != nullptr) {
        plan_.CopyTo(existing->begin);
        plan_.Insert(cell);
        plan_.SkipTo(existing->end);
      } else if (at < end) {
        plan_.CopyTo(sheet_.cells[at].begin);
        plan_.Insert(cell);
      } else {
        tail += cell;
      }
    }
    if (tail.empty()) {
      plan_.CopyTo(row.end);
    } else if (closesItself) {
      // The start tag without its "/>", then the cells and an end tag.
      plan_.CopyTo(row.end - 2);
      plan_.Insert('>' + tail + "</" + sheet_.prefix + "row>");
      plan_.SkipTo(row.end);
    } else {
      plan_.CopyTo(row.closeBegin);
      plan_.Insert(tail);
      plan_.CopyTo(row.end);
    }
  }

  // The markup of a cell written anew; nothing for a blank cell without a style.
  void Cell(std::string& out, std::int32_t row, std::int32_t var, std::string_view style) const {
    const std::string& p = sheet_.prefix;
    // A name is a text, an empty one too, so that a variable without a name or a value keeps
    // its column.
    std::optional<std::string> text = row == 0 ? table_.Name(var) : origin_.Text(var, row);
    const double number = row == 0 ? BlankCell() : table_.Get(var, row);
    if (row != 0 && text && text->empty()) text.reset();
    const bool blank = !text && IsBlankCell(number);
    if (blank && style.empty()) return;
    out += '<' + p + "c r=\"" + CellReference(row, var - 1) + '"';
    if (!style.empty()) {
      out += " s=\"";
      AppendMarkupEscaped(out, style);
      out += '"';
    }
    if (blank) {
      out += "/>";
    } else if (text) {
      out += " t=\"inlineStr\"><" + p + "is><" + p + 't';
      if (NeedsPreserve(*text)) out += " xml:space=\"preserve\"";
      out += '>';
      AppendMarkupEscaped(out, *text);
      out += "</" + p + "t></" + p + "is></" + p + "c>";
    } else {
      out += "><" + p + "v>" + ShortestText(number);
      out += "</" + p + "v></" + p + "c>";
    }
  }

  // The sheet's extent grown to hold the table; a reference it cannot read stays as it is.
  std::string Dimension(std::string_view ref) const {
    const std::size_t colon = ref.find(':');
    const std::string_view first = ref.substr(0, colon);
    const std::string_view second = colon == std::string_view::npos ? ref : ref.substr(colon + 1);
    const auto from = ParseCellReference(first);
    const auto to = ParseCellReference(second);
    if (!from || !to || table_.vars() == 0) return std::string(ref);
    const std::int32_t lastRow = std::max(to->first, table_.cases());
    const std::int32_t lastColumn = std::max(to->second, table_.vars() - 1);
    return std::string(first) + ':' + CellReference(lastRow, lastColumn);
  }

  const XlsxSheet& sheet_;
  MarkupPlan& plan_;
  const Table& table_;
  const Origin& origin_;
  bool copies_;
};

}  // namespace

Outcome<std::uint64_t> WriteEditedSheet(const WorkbookRead& workbook, const Table& table,
                                        const Origin& origin, bool copies, const ByteSink& sink) {
  Outcome<ZipPackage> package = ZipPackage::Open(workbook.bytes);
  if (!package.ok()) return package.failure();
  Outcome<std::optional<PartStream>> part =
      package.value().OpenPart(workbook.sheetPath, kMaxPackageSize);
  if (!part.ok()) return part.failure();
  if (!part.value()) return NotDataFile("a munkalap nem található");
  PartStream& markup = *part.value();
  return EditSheet(
      workbook.sheet, [&markup] { return markup.Next(); }, table, origin, copies, sink);
}

Outcome<std::uint64_t> EditSheet(const XlsxSheet& sheet, const MarkupPlan::NextPiece& markup,
                                 const Table& table, const Origin& origin, bool copies,
                                 const ByteSink& sink) {
  MarkupPlan plan(markup, sheet.length, sink);
  return SheetEdit(sheet, plan, table, origin, copies).Run();
}

}  // namespace meresszim::datafile
