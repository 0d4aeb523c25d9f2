// The empty workbook a new .xlsx file starts from: one empty sheet "Munka1" and the least a
// spreadsheet program asks for around it. Written here byte for byte, so that nothing in it
// depends on the user's locale or the time it was made.

#include <string_view>

#include "datafile/xlsx/workbook.h"
#include "datafile/xlsx/zip.h"

namespace meresszim::datafile {
namespace {

// Part puts this in front of each of the six parts, so the constants below start at their root
// element. XML allows a declaration only at the very start of a document, so none of them may
// carry its own.
constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The xml default gives only the general type, so the workbook, the sheet and the styles each need
// an override. Part names start with a slash here, unlike the entry names given to PackZip.
constexpr std::string_view kContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

// ReadWorkbook starts here: it looks up the officeDocument type and takes its target, relative to
// the package root, as the workbook's part.
constexpr std::string_view kRootRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// The r:id must match an Id in kWorkbookRelationships, or FindDesignSheet fails.
constexpr std::string_view kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView/></bookViews>"
    "<sheets><sheet name=\"Munka1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
    "</workbook>";

// Targets are relative to the workbook's folder: "worksheets/sheet1.xml" under "xl/" becomes
// "xl/worksheets/sheet1.xml". With no sharedStrings relationship, SharedStrings returns an empty
// list; the sheet edit writes its texts inline and needs none.
constexpr std::string_view kWorkbookRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

// The sheet edit fills this skeleton: it opens the self-closed sheetData to put rows in and grows
// the dimension. A table of 3 variables and 10 cases turns "A1" into "A1:C11", the names taking
// row 1.
constexpr std::string_view kSheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<dimension ref=\"A1\"/>"
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
    "<sheetData/>"
    "</worksheet>";

// One font, the two fills every workbook has, one border and the one cell format they make.
constexpr std::string_view kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "</fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

std::string Part(std::string_view xml) { return std::string(kDeclaration) + std::string(xml); }

}  // namespace

// Encode passes the result through ReadWorkbook when the table has no workbook of its own, so
// these parts must satisfy that reader too.
Outcome<std::string> EmptyWorkbook() {
  const std::string contentTypes = Part(kContentTypes);
  const std::string rootRelationships = Part(kRootRelationships);
  const std::string workbook = Part(kWorkbook);
  const std::string workbookRelationships = Part(kWorkbookRelationships);
  const std::string sheet = Part(kSheet);
  const std::string styles = Part(kStyles);
  // RelationshipsName derives the two .rels names: an empty part name gives "_rels/.rels", and
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Renaming a part means changing its entry
  // here, its override and the relationship that targets it together.
  return PackZip({{"[Content_Types].xml", contentTypes},
                  {"_rels/.rels", rootRelationships},
                  {"xl/workbook.xml", workbook},
                  {"xl/_rels/workbook.xml.rels", workbookRelationships},
                  {"xl/worksheets/sheet1.xml", sheet},
                  {"xl/styles.xml", styles}});
}

}  // namespace meresszim::datafile
