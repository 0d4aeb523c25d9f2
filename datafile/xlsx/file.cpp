// The .xlsx workbook as a data file: the first visible worksheet holds the table, its first row
// the names, each later row a case. A workbook read is rewritten with its package copied and only
// that sheet edited (besides what makes a spreadsheet compute its formulas anew); a new one starts
// from an empty workbook of our own. It has no place for cases written in place, so every write
// replaces the whole file.

#include "datafile/xlsx/file.h"

#include <algorithm>

#include "datafile/file_ops.h"
#include "datafile/format.h"
#include "datafile/limits.h"
#include "datafile/text_encoding.h"
#include "datafile/xlsx/recalc.h"
#include "datafile/xlsx/workbook.h"
#include "datafile/xlsx/zip.h"
#include "text/exact_number.h"

namespace meresszim::datafile {
namespace {

// A sheet's cells beyond what its markup could fill: a sheet that claims a far corner with a
// few cells is refused before the table is made. 8 bytes of markup per cell is less than any
// cell takes; below the floor any sheet is taken.
constexpr std::uint64_t kCellsPerMarkupByte = 8;
constexpr std::uint64_t kCellsFloor = std::uint64_t{1} << 20;

// A relationship's target as a part name: relative to the folder of the part it belongs to.
std::string PartName(std::string_view folder, std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  return std::string(folder) + std::string(target);
}

std::string RelationshipsName(std::string_view part) {
  return FolderOf(part) + "_rels/" + std::string(part.substr(FolderOf(part).size())) + ".rels";
}

Failure MissingPart(const std::string& name) {
  return NotDataFile("a munkafüzetből hiányzik egy része (" + name + ")");
}

Outcome<std::string> NeededPart(const ZipPackage& package, const std::string& name) {
  Outcome<std::optional<std::string>> part = package.Read(name, kMaxPackageSize);
  if (!part.ok()) return part.failure();
  if (!part.value()) return MissingPart(name);
  return std::move(*part.value());
}

// The design sheet's markup, read piece by piece.
Outcome<PartStream> SheetMarkup(const ZipPackage& package, const std::string& name) {
  Outcome<std::optional<PartStream>> part = package.OpenPart(name, kMaxPackageSize);
  if (!part.ok()) return part.failure();
  if (!part.value()) return MissingPart(name);
  return std::move(*part.value());
}

Outcome<Relationships> RelationshipsOf(const ZipPackage& package, std::string_view part) {
  Outcome<std::string> xml = NeededPart(package, RelationshipsName(part));
  if (!xml.ok()) return xml.failure();
  return ParseRelationships(xml.value());
}

Outcome<std::vector<std::string>> SharedStrings(const ZipPackage& package,
                                                const Relationships& relationships,
                                                std::string_view folder) {
  const auto target = relationships.byType.find("sharedStrings");
  if (target == relationships.byType.end()) return std::vector<std::string>();
  Outcome<std::string> xml = NeededPart(package, PartName(folder, target->second));
  if (!xml.ok()) return xml.failure();
  return ParseSharedStrings(xml.value());
}

// The sheet that holds the table: the first visible worksheet the workbook lists, hidden sheets
// and chart sheets passed over. Its part name, and its name for the messages when the workbook
// lists more than one sheet.
struct DesignSheet {
  std::string path;
  std::string name;
};

Outcome<DesignSheet> FindDesignSheet(const ZipPackage& package, const std::string& workbook,
                                     const Relationships& relationships) {
  Outcome<std::string> xml = NeededPart(package, workbook);
  if (!xml.ok()) return xml.failure();
  Outcome<std::vector<ListedSheet>> sheets = ParseSheetList(xml.value());
  if (!sheets.ok()) return sheets.failure();
  for (const ListedSheet& sheet : sheets.value()) {
    if (!sheet.visible) continue;
    const auto relationship = relationships.byId.find(sheet.id);
    if (relationship == relationships.byId.end()) return NotDataFile("a munkalap nem található");
    if (relationship->second.type != "worksheet") continue;
    return DesignSheet{PartName(FolderOf(workbook), relationship->second.target),
                       sheets.value().size() > 1 ? sheet.name : std::string()};
  }
  return NotDataFile("a munkafüzetben nincs látható munkalap");
}

Outcome<std::vector<PartEdit>> Recalculation(const ZipPackage& package, const std::string& workbook,
                                             const Relationships& relationships,
                                             const std::string& designSheet) {
  RecalculationParts parts;
  parts.workbook = workbook;
  parts.workbookRelationships = RelationshipsName(workbook);
  for (const auto& [type, target] : relationships.all) {
    const std::string name = PartName(FolderOf(workbook), target);
    if (type == "worksheet" && name != designSheet) parts.otherSheets.push_back(name);
    if (type == "calcChain") parts.calcChain = name;
  }
  return RecalculationEdits(
      [&package](const std::string& name) { return package.Read(name, kMaxPackageSize); }, parts);
}

}  // namespace

Outcome<WorkbookRead> ReadWorkbook(std::string bytes) {
  WorkbookRead read;
  read.bytes = std::move(bytes);
  Outcome<ZipPackage> opened = ZipPackage::Open(read.bytes);
  if (!opened.ok()) return opened.failure();
  const ZipPackage& package = opened.value();
  Outcome<Relationships> root = RelationshipsOf(package, "");
  if (!root.ok()) return root.failure();
  const auto document = root.value().byType.find("officeDocument");
  if (document == root.value().byType.end()) return NotDataFile("nem munkafüzet");
  const std::string workbook = PartName("", document->second);
  Outcome<Relationships> relationships = RelationshipsOf(package, workbook);
  if (!relationships.ok()) return relationships.failure();
  Outcome<DesignSheet> design = FindDesignSheet(package, workbook, relationships.value());
  if (!design.ok()) return design.failure();
  read.sheetPath = std::move(design.value().path);
  Outcome<std::vector<std::string>> shared =
      SharedStrings(package, relationships.value(), FolderOf(workbook));
  if (!shared.ok()) return shared.failure();
  Outcome<PartStream> markup = SheetMarkup(package, read.sheetPath);
  if (!markup.ok()) return markup.failure();
  Outcome<XlsxSheet> sheet = ParseSheet([&] { return markup.value().Next(); },
                                        std::move(shared.value()), design.value().name);
  if (!sheet.ok()) return sheet.failure();
  read.sheet = std::move(sheet.value());
  Outcome<std::vector<PartEdit>> recalculation =
      Recalculation(package, workbook, relationships.value(), read.sheetPath);
  if (!recalculation.ok()) return recalculation.failure();
  read.recalculation = std::move(recalculation.value());
  // A package minizip reads but cannot copy (bytes before it, entries it cannot take raw, a
  // directory that breaks off) is refused now rather than when a series run or a log writes it.
  // The sheet, which a rewrite writes anew, is tried empty: compressing it here is no test.
  Outcome<std::string> copied = RepackZip(read.bytes, read.Edits(std::string()));
  if (!copied.ok()) return copied.failure();
  return read;
}

std::vector<PartEdit> WorkbookRead::Edits(std::string sheetXml) const {
  std::vector<PartEdit> edits = recalculation;
  edits.push_back({sheetPath, std::move(sheetXml)});
  return edits;
}

std::string XlsxSource::Text(CellPlace place) const {
  const auto at = std::lower_bound(textCells_.begin(), textCells_.end(), place);
  return read_->sheet.texts[texts_[static_cast<std::size_t>(at - textCells_.begin())]];
}

namespace {

// The table's size: the columns of cells that hold something, and the rows listed, the first
// row being the names.
struct Extent {
  std::int32_t vars = 0;
  std::int32_t cases = 0;
};

// Whether the reader takes a sheet of `markup` bytes whose table has `cells` cells.
bool Readable(std::uint64_t cells, std::uint64_t markup) {
  const std::uint64_t filled = std::max(kCellsFloor, kCellsPerMarkupByte * markup);
  return markup <= kMaxPackageSize && cells <= kMaxCells && cells <= filled;
}

Outcome<Extent> ExtentOf(const XlsxSheet& sheet) {
  Extent extent;
  extent.cases = LastCaseRow(sheet);
  for (const XlsxCell& cell : sheet.cells) {
    if (cell.kind == XlsxValue::Kind::Blank) continue;
    extent.vars = std::max(extent.vars, cell.column + 1);
  }
  if (extent.vars > kMaxVars) return NotDataFile("túl sok változót tartalmaz");
  const std::uint64_t cells =
      static_cast<std::uint64_t>(extent.vars) * static_cast<std::uint64_t>(extent.cases);
  if (!Readable(cells, sheet.length)) return TooMuchData();
  return extent;
}

std::string NumberName(double number) { return ShortestText(number); }

struct Content {
  std::vector<std::string> names;
  Cells cells;
  std::vector<CellPlace> textCells;
  std::vector<std::uint32_t> texts;
};

// Takes the cells' values out of the sheet: its numbers are in the table from then on.
Content ContentOf(XlsxSheet& sheet, Extent extent) {
  Content content;
  content.names.resize(static_cast<std::size_t>(extent.vars));
  content.cells.assign(
      static_cast<std::size_t>(extent.vars) * static_cast<std::size_t>(extent.cases), BlankCell());
  auto number = sheet.numbers.begin();
  auto text = sheet.cellTexts.begin();
  for (const XlsxRow& row : sheet.rows) {
    const auto first = sheet.cells.begin() + row.firstCell;
    for (auto cell = first; cell != first + row.cellCount; ++cell) {
      if (cell->kind == XlsxValue::Kind::Blank) continue;
      const bool isText = cell->kind == XlsxValue::Kind::Text;
      const std::uint32_t textAt = isText ? *text++ : 0;
      const double value = isText ? 0 : *number++;
      if (row.row == 0) {
        content.names[cell->column] = isText ? sheet.texts[textAt] : NumberName(value);
      } else if (isText) {
        content.textCells.push_back({row.row - 1, cell->column});
        content.texts.push_back(textAt);
      } else {
        content
            .cells[static_cast<std::size_t>(row.row - 1) * static_cast<std::size_t>(extent.vars) +
                   cell->column] = value;
      }
    }
  }
  sheet.numbers.clear();
  sheet.numbers.shrink_to_fit();
  return content;
}

// Whether a cell can hold `text`: UTF-8 without the control characters XML has no place for,
// and not longer than a cell's text may be.
bool CellHolds(std::string_view text) {
  if (!IsUtf8(text)) return false;
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units <= kMaxCellText;
}

Failure NotHeld(const std::string& what) {
  return BadArgument(what + " hosszabb " + std::to_string(kMaxCellText) +
                     " karakternél, vagy vezérlőkaraktert tartalmaz. Ezt az .xlsx fájl nem tudja "
                     "tárolni, ezért a fájl nem íródott ki.");
}

// A name, a text cell or a size that a worksheet cannot hold, refused rather than cut.
MaybeFailure CheckFits(const Table& table, const Origin& origin) {
  if (table.vars() > kSheetColumns || table.cases() >= kSheetRows) {
    return BadArgument("Egy .xlsx munkalapon legfeljebb " + std::to_string(kSheetColumns) +
                       " változó és " + std::to_string(kSheetRows - 1) +
                       " eset fér el, ezért a fájl nem íródott ki.");
  }
  for (std::int32_t var = 1; var <= table.vars(); ++var) {
    if (!CellHolds(table.Name(var)))
      return NotHeld("A(z) " + std::to_string(var) + ". változó neve");
  }
  for (const CellPlace& place :
       origin.source() != nullptr ? origin.source()->TextCells() : std::vector<CellPlace>{}) {
    if (!CellHolds(origin.source()->Text(place))) {
      return NotHeld("A fájl " + std::to_string(place.row + 1) + ". sorának egyik szövege");
    }
  }
  return std::nullopt;
}

// A workbook that its own reader would refuse as too large is not written: what the program
// writes, it reads.
Failure Unreadable() {
  return BadArgument("A munkafüzet nagyobb lenne, mint amekkorát a program be tud olvasni (" +
                     std::to_string(kMaxPackageSize >> 20) +
                     " MiB munkalap és fájl, a munkalap XML-jének minden bájtjára legfeljebb " +
                     std::to_string(kCellsPerMarkupByte) + " cella), ezért a fájl nem íródott ki.");
}

MaybeFailure CheckReadable(const Table& table, std::uint64_t markup) {
  const std::uint64_t cells =
      static_cast<std::uint64_t>(table.vars()) * static_cast<std::uint64_t>(table.cases());
  return Readable(cells, markup) ? MaybeFailure() : MaybeFailure(Unreadable());
}

class XlsxFileFormat final : public Format {
 public:
  Outcome<Loaded> Load(int fd, std::uint64_t length) const override {
    if (length > kMaxPackageSize) return TooMuchData();
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (MaybeFailure failed = ReadExactly(fd, bytes.data(), bytes.size(), 0)) return *failed;
    Outcome<WorkbookRead> read = ReadWorkbook(std::move(bytes));
    if (!read.ok()) return read.failure();
    Outcome<Extent> extent = ExtentOf(read.value().sheet);
    if (!extent.ok()) return extent.failure();
    const auto [vars, cases] = extent.value();
    Content content = ContentOf(read.value().sheet, extent.value());
    auto workbook = std::make_shared<const WorkbookRead>(std::move(read.value()));
    auto source = std::make_shared<const XlsxSource>(workbook, std::move(content.textCells),
                                                     std::move(content.texts));
    return Loaded{Table(std::move(content.names), cases, std::move(content.cells)),
                  DiskState::Whole(cases, length), Origin(source, vars, cases)};
  }

  Origin Fresh() const override { return Origin(); }

  Outcome<DiskState> Encode(const Table& table, const Origin& origin, bool,
                            const FileSink& sink) const override {
    if (MaybeFailure failed = CheckFits(table, origin)) return *failed;
    const auto* source = origin.Own<XlsxSource>();
    std::optional<WorkbookRead> fresh;
    if (source == nullptr) {
      Outcome<std::string> empty = EmptyWorkbook();
      if (!empty.ok()) return empty.failure();
      Outcome<WorkbookRead> read = ReadWorkbook(std::move(empty.value()));
      if (!read.ok()) return read.failure();
      fresh = std::move(read.value());
    }
    const WorkbookRead& workbook = source != nullptr ? source->read() : *fresh;
    // The sheet is compressed as it is made, and the package goes to the file as it is made:
    // neither is held whole. What the reader would refuse fails the write after the fact.
    std::uint64_t sheetLength = 0;
    const StreamedPart sheet{workbook.sheetPath, [&](const ByteSink& part) -> MaybeFailure {
                               Outcome<std::uint64_t> length = WriteEditedSheet(
                                   workbook, table, origin, source != nullptr, part);
                               if (!length.ok()) return length.failure();
                               sheetLength = length.value();
                               return std::nullopt;
                             }};
    Outcome<std::uint64_t> length = RepackZip(
        workbook.bytes, source != nullptr ? workbook.recalculation : std::vector<PartEdit>(), sheet,
        sink);
    if (!length.ok()) return length.failure();
    if (MaybeFailure failed = CheckReadable(table, sheetLength)) return *failed;
    if (length.value() > kMaxPackageSize) return Unreadable();
    return DiskState::Whole(table.cases(), length.value());
  }
};

}  // namespace

const Format& XlsxFormat() {
  static const XlsxFileFormat format;
  return format;
}

}  // namespace meresszim::datafile
