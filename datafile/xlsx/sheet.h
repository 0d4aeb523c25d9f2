#pragma once
// The parts of a workbook that the library reads: the way from the package to its design sheet
// (the first visible worksheet), the shared strings, and that sheet's cells with the place of
// their markup, so that a rewrite can copy what did not change.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datafile/failure.h"

namespace meresszim::datafile {

// The longest text a cell holds, a variable's name too, in UTF-16 units.
inline constexpr std::size_t kMaxCellText = 32767;

// A relationship: its type (the last part of the type's URI) and its target.
struct Relationship {
  std::string type;
  std::string target;
};
// Of a relationships part: each by id, the target of the first one of each type, and all.
struct Relationships {
  std::unordered_map<std::string, Relationship> byId;
  std::unordered_map<std::string, std::string> byType;
  std::vector<Relationship> all;  // in the part's order
};
Outcome<Relationships> ParseRelationships(std::string_view xml);

// A sheet as the workbook lists it: its name, its relationship id, and whether it is shown.
struct ListedSheet {
  std::string name;
  std::string id;
  bool visible = true;
};
// The sheets the workbook lists, in its order.
Outcome<std::vector<ListedSheet>> ParseSheetList(std::string_view xml);
Outcome<std::vector<std::string>> ParseSharedStrings(std::string_view xml);

// What a cell holds.
struct XlsxValue {
  enum class Kind : std::uint8_t { Blank, Number, Text };
  double number = 0;       // of a number
  std::uint32_t text = 0;  // of a text: its place among the sheet's texts
  Kind kind = Kind::Blank;
};

// A cell of the sheet: its markup [begin, end), its style attribute (its place among the sheet's
// styles), its 0-based column and what it holds; its value is among the sheet's numbers or cell
// texts. Kept small: a sheet of a million cases has millions of them.
struct XlsxCell {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint32_t style = 0;
  std::uint16_t column = 0;
  XlsxValue::Kind kind = XlsxValue::Kind::Blank;
};

// A row element: [begin, end); its start tag ends at tagEnd (== end when it closes itself), its
// end tag starts at closeBegin; its cells are cells[firstCell, firstCell + cellCount).
struct XlsxRow {
  std::int32_t row = 0;
  std::uint32_t begin = 0;
  std::uint32_t tagEnd = 0;
  std::uint32_t closeBegin = 0;
  std::uint32_t end = 0;
  std::uint32_t firstCell = 0;
  std::uint32_t cellCount = 0;
  bool formatted = false;  // whether its start tag gives it a style, a height or other looks
};

struct XlsxSheet {
  std::uint32_t length = 0;  // of the markup, which is not kept: a rewrite reads it again
  std::string prefix;        // of the sheet's elements ("x:"), usually none
  std::vector<XlsxRow> rows;
  std::vector<XlsxCell> cells;
  // The values of the cells that hold a number, and the places among the texts of those that
  // hold a text, in the cells' order.
  std::vector<double> numbers;
  std::vector<std::uint32_t> cellTexts;
  // Each text once for the cells that hold it: the workbook's shared strings, then the sheet's own.
  std::vector<std::string> texts;
  // Each style attribute once, the first one empty: a cell without one.
  std::vector<std::string> styles;
  // The sheetData element, as the rows are placed.
  std::uint32_t dataBegin = 0;
  std::uint32_t dataTagEnd = 0;
  std::uint32_t dataCloseBegin = 0;
  std::uint32_t dataEnd = 0;
  // The dimension element's ref attribute, when there is one: its value, and where the value
  // stands in the markup, [begin, end).
  struct Dimension {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::string ref;
  };
  std::optional<Dimension> dimension;
};

// The rows and columns a sheet may have.
inline constexpr std::int32_t kSheetRows = 1048576;
inline constexpr std::int32_t kSheetColumns = 16384;

// How the messages name the sheet: "a munkalap", or with `name` "a(z) „Terv” munkalap", for a
// workbook of more than one sheet.
std::string SheetWords(const std::string& name);

// Reads the sheet's cells, the shared ones through `shared`, which become its first texts. Fails on
// markup that is not a worksheet, cells out of order, or a place beyond the limits of a sheet,
// with a message that names the sheet as `name` does (SheetWords).
// The markup comes in pieces from `next`, an empty one at its end.
Outcome<XlsxSheet> ParseSheet(const std::function<Outcome<std::string_view>()>& next,
                              std::vector<std::string> shared, const std::string& name);

// The last row, counted from 0, that is a case: the last one with a value in a cell, or an empty
// row without cells or looks (as a blank case at the end is written). Rows behind it that only
// carry looks (styled empty cells, a row style or height) are not cases. 0 when there is none.
std::int32_t LastCaseRow(const XlsxSheet& sheet);

// "A1" for row 0, column 0.
std::string CellReference(std::int32_t row, std::int32_t column);
// The 0-based row and column of a reference such as "AB12".
std::optional<std::pair<std::int32_t, std::int32_t>> ParseCellReference(std::string_view ref);

}  // namespace meresszim::datafile
