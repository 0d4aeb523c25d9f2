// The edit of a worksheet: rows and cells that did not change are copied byte for byte; new and
// changed cells are written in their place, in column order, numbers in their shortest exact form
// and texts as inline strings, so that no other part of the package has to change.

#include <algorithm>

#include "datafile/xlsx_workbook.h"
#include "text/exact_number.h"

namespace meresszim::datafile {
namespace {

// Escapes text for element content and attribute values; a carriage return would read back as a
// line feed without its reference.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

bool NeedsPreserve(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r";
  return !text.empty() && (kSpace.find(text.front()) != std::string_view::npos ||
                           kSpace.find(text.back()) != std::string_view::npos);
}

// The sheet's markup as read again from the package, going forward only: what lies before the
// place last asked for is let go, so that the markup is never held whole.
class Markup {
 public:
  explicit Markup(PartStream part) : part_(std::move(part)) {}

  // The markup [from, to); `from` is not before the `from` of the last call. Empty, with the
  // failure kept, when the part is damaged or shorter than when it was read.
  std::string_view Span(std::uint32_t from, std::uint32_t to) {
    LetGoBefore(from);
    while (!failed_ && End() < to) ReadPiece();
    if (failed_) return {};
    return std::string_view(held_).substr(from - kept_, to - from);
  }

  // Reads the rest, so that the part's checksum is checked; the failure, if there was one.
  MaybeFailure Finish() {
    while (!failed_) {
      Outcome<std::string_view> piece = part_.Next();
      if (!piece.ok()) failed_ = piece.failure();
      if (piece.ok() && piece.value().empty()) break;
    }
    return failed_;
  }

 private:
  static constexpr std::uint32_t kLetGo = std::uint32_t{1} << 20;

  std::uint32_t End() const { return kept_ + static_cast<std::uint32_t>(held_.size()); }

  void ReadPiece() {
    Outcome<std::string_view> piece = part_.Next();
    if (!piece.ok()) {
      failed_ = piece.failure();
    } else if (piece.value().empty()) {
      failed_ = NotDataFile("a munkalap megrövidült");
    } else {
      held_ += piece.value();
    }
  }

  // Drops the markup before `from` once there is enough of it to be worth moving what follows.
  // Markup that the edit skipped without asking for it (the rows of deleted cases) is read and
  // dropped on the way.
  void LetGoBefore(std::uint32_t from) {
    while (!failed_ && End() < from) {
      kept_ = End();
      held_.clear();
      ReadPiece();
    }
    if (!failed_ && from - kept_ >= kLetGo) {
      held_.erase(0, from - kept_);
      kept_ = from;
    }
  }

  PartStream part_;
  std::string held_;  // the markup from kept_ on
  std::uint32_t kept_ = 0;
  MaybeFailure failed_;
};

class SheetEdit {
 public:
  SheetEdit(const XlsxSheet& sheet, Markup& markup, const Table& table, const Origin& origin,
            bool copies, const ByteSink& sink)
      : sheet_(sheet),
        markup_(markup),
        table_(table),
        origin_(origin),
        copies_(copies),
        sink_(sink) {}

  Outcome<std::uint64_t> Run() {
    out_.reserve(kPieceLength + kPieceLength / 4);
    std::uint32_t cursor = 0;
    if (sheet_.dimension) {
      Copy(cursor, sheet_.dimension->first);
      out_ += Dimension(markup_.Span(sheet_.dimension->first, sheet_.dimension->second));
      cursor = sheet_.dimension->second;
    }
    if (sheet_.dataTagEnd == sheet_.dataEnd) {
      // <sheetData/>: opened, so that rows fit in.
      Copy(cursor, sheet_.dataBegin);
      out_ += '<' + sheet_.prefix + "sheetData>";
      Rows(cursor);
      out_ += "</" + sheet_.prefix + "sheetData>";
      cursor = sheet_.dataEnd;
    } else {
      Copy(cursor, sheet_.dataTagEnd);
      Rows(cursor);
      Copy(cursor, sheet_.dataCloseBegin);
    }
    Copy(cursor, sheet_.length);
    Flush();
    if (MaybeFailure damaged = markup_.Finish()) return *damaged;
    if (failed_) return *failed_;
    return length_;
  }

 private:
  // The sheet is handed on in pieces of about this length.
  static constexpr std::size_t kPieceLength = std::size_t{1} << 20;

  // Appends the markup from `cursor` up to `to`, a piece at a time, and moves the cursor there.
  void Copy(std::uint32_t& cursor, std::uint32_t to) {
    while (cursor < to) {
      const std::uint32_t end = std::min(to, cursor + static_cast<std::uint32_t>(kPieceLength));
      out_ += markup_.Span(cursor, end);
      cursor = end;
      FlushWhenFull();
    }
  }

  // Hands on what is made so far once it is a piece.
  void FlushWhenFull() {
    if (out_.size() >= kPieceLength) Flush();
  }

  void Flush() {
    Send(out_);
    out_.clear();
  }

  void Send(std::string_view piece) {
    length_ += piece.size();
    if (!failed_ && !piece.empty()) failed_ = sink_(piece);
  }

  // The sheet's rows: row 0 the names, row k case k. Rows of deleted cases are left out; the
  // rows behind the cases read, which held no value, stay as they were unless a case fills them.
  void Rows(std::uint32_t& cursor) {
    const std::int32_t last = table_.cases();
    const std::int32_t lastRead = copies_ ? LastCaseRow(sheet_) : 0;
    std::int32_t next = 0;
    for (const XlsxRow& row : copies_ ? sheet_.rows : std::vector<XlsxRow>{}) {
      for (; next <= last && next < row.row; ++next) NewRow(next);
      Copy(cursor, row.begin);
      if (row.row > last) {
        if (row.row <= lastRead) cursor = row.end;
        continue;
      }
      EditRow(row, cursor);
      FlushWhenFull();
      next = row.row + 1;
    }
    for (; next <= last; ++next) {
      NewRow(next);
      FlushWhenFull();
    }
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
      out_ += start + "/>";
    } else {
      out_ += start + '>' + cells + "</" + sheet_.prefix + "row>";
    }
  }

  void EditRow(const XlsxRow& row, std::uint32_t& cursor) {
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
        Copy(cursor, existing->begin);
        out_ += cell;
        cursor = existing->end;
      } else if (at < end) {
        Copy(cursor, sheet_.cells[at].begin);
        out_ += cell;
      } else {
        tail += cell;
      }
    }
    if (tail.empty()) {
      Copy(cursor, row.end);
    } else if (closesItself) {
      const std::string_view tag = markup_.Span(cursor, row.end);
      out_ += tag.substr(0, tag.rfind('/'));
      out_ += '>' + tail + "</" + sheet_.prefix + "row>";
      cursor = row.end;
    } else {
      Copy(cursor, row.closeBegin);
      out_ += tail;
      Copy(cursor, row.end);
    }
  }

  // The markup of a cell written anew; nothing for a blank cell without a style.
  void Cell(std::string& out, std::int32_t row, std::int32_t var, std::string_view style) const {
    const std::string& p = sheet_.prefix;
    std::optional<std::string> text;
    double number = 0;
    if (row == 0) {
      text = table_.Name(var);
    } else {
      text = origin_.Text(var, row);
      number = table_.Get(var, row);
    }
    if (text && text->empty()) text.reset();
    const bool blank = !text && IsBlankCell(number);
    if (blank && style.empty()) return;
    out += '<' + p + "c r=\"" + CellReference(row, var - 1) + '"';
    if (!style.empty()) {
      out += " s=\"";
      AppendEscaped(out, style);
      out += '"';
    }
    if (blank) {
      out += "/>";
    } else if (text) {
      out += " t=\"inlineStr\"><" + p + "is><" + p + 't';
      if (NeedsPreserve(*text)) out += " xml:space=\"preserve\"";
      out += '>';
      AppendEscaped(out, *text);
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
  Markup& markup_;
  const Table& table_;
  const Origin& origin_;
  bool copies_;
  const ByteSink& sink_;
  std::string out_;
  std::uint64_t length_ = 0;
  MaybeFailure failed_;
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
  Markup markup(std::move(*part.value()));
  return SheetEdit(workbook.sheet, markup, table, origin, copies, sink).Run();
}

}  // namespace meresszim::datafile
