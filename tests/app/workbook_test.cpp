// Workbooks as a spreadsheet program writes them, through series, show and convert: the series
// run adds the EREDMENY column to the first sheet, makes the spreadsheet compute the formulas
// anew, and a hostile or damaged workbook is refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>

#include "datafile/xlsx/zip.h"
#include "tests/app/command_run.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;
using testing::kSigma0;
using testing::ReadBytes;
using testing::RunCommand;

const std::string kWorkbook = MERESSZIM_FIXTURES_DIR "/xlsx/design.xlsx";
const std::string kUncalculated = MERESSZIM_FIXTURES_DIR "/xlsx/formulas_without_values.xlsx";
const std::string kTextCsv = MERESSZIM_FIXTURES_DIR "/csv/design_text.csv";
const std::string kSheet = "xl/worksheets/sheet1.xml";
// The parts of the fixture's package.
const std::vector<std::string> kParts = {"_rels/.rels",
                                         "xl/workbook.xml",
                                         "xl/styles.xml",
                                         kSheet,
                                         "xl/worksheets/sheet2.xml",
                                         "xl/_rels/workbook.xml.rels",
                                         "xl/sharedStrings.xml",
                                         "docProps/core.xml",
                                         "docProps/app.xml",
                                         "[Content_Types].xml"};

// Reading has two outcomes to check: whether it worked at all, and whether the package holds a
// part of that name. Either failure is recorded as a failed check and gives an empty string, so
// the calling test goes on and its own comparison fails as well.
std::string Part(const std::string& package, const std::string& name) {
  auto opened = datafile::ZipPackage::Open(package);
  EXPECT_TRUE(opened.ok());
  if (!opened.ok()) return {};
  auto part = opened.value().Read(name, std::uint64_t{1} << 24);
  EXPECT_TRUE(part.ok() && part.value()) << name;
  return part.ok() && part.value() ? *part.value() : std::string();
}

class WorkbookTest : public ::testing::Test {
 protected:
  // The series command writes into the file it is given, so the tests work on a copy in the
  // temporary folder and the shared fixture keeps its bytes.
  std::string Copy(const std::string& bytes) const {
    const std::string path = folder_.File("design.xlsx");
    testing::WriteBytes(path, bytes);
    return path;
  }

  testing::TempFolder folder_;
};

// The parts that a rewrite changes besides the first sheet: the other sheet's formulas lose the
// values they cached, and the workbook asks for a full calculation.
const std::vector<std::string> kRecalculated = {"xl/workbook.xml", "xl/worksheets/sheet2.xml"};

// Tells the parts that may differ after a run from those that must stay identical; the first sheet
// is tested separately.
bool Recalculated(const std::string& name) {
  return std::find(kRecalculated.begin(), kRecalculated.end(), name) != kRecalculated.end();
}

TEST_F(WorkbookTest, SeriesAddsTheResultColumnAndKeepsEverythingElse) {
  const std::string before = ReadBytes(kWorkbook);
  const std::string path = Copy(before);
  const auto run = RunCommand({"series", "--definition", kSigma0, path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string after = ReadBytes(path);
  for (const std::string& name : kParts) {
    // Shared strings, styles, relationships and content types all fall under this comparison, so
    // the run may not touch them even though it adds a text cell to the sheet.
    if (name != kSheet && !Recalculated(name)) {
      EXPECT_EQ(Part(after, name), Part(before, name)) << name;
    }
  }
  // Without the new cells and the grown extent, the sheet is the one read, byte for byte.
  const std::string sheet = Part(after, kSheet);
  // The heading is written as an inline string, which is how the shared string table can stay
  // unchanged. The closing row tag in the pattern shows that D1 is the last cell of its row.
  EXPECT_THAT(sheet, HasSubstr("<c r=\"D1\" t=\"inlineStr\"><is><t>EREDMENY</t></is></c></row>"));
  // The lazy `.*?` ends at the first closing tag, so each match removes one cell of column D and
  // nothing behind it. Putting the extent back from A1:D3 to A1:C3 then undoes the only other
  // change allowed in this sheet.
  std::string stripped = std::regex_replace(sheet, std::regex("<c r=\"D[0-9]+\"[^>]*>.*?</c>"), "");
  stripped = std::regex_replace(stripped, std::regex("ref=\"A1:D3\""), "ref=\"A1:C3\"");
  EXPECT_EQ(stripped, Part(before, kSheet));

  const auto shown = RunCommand({"show", path});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr("EREDMENY"));
}

// A package's parts, name and content, in its order.
using Parts = std::vector<std::pair<std::string, std::string>>;

// The fixture with its parts changed by `change`.
std::string Changed(const std::function<void(Parts&)>& change) {
  // Unpacks the fixture into a list, lets the caller edit it and packs it again in the same order.
  // Parts can be changed, added or dropped this way without touching the zip format itself.
  const std::string bytes = ReadBytes(kWorkbook);
  Parts parts;
  const auto names = datafile::ZipPackage::Open(bytes).value().PartNames().value();
  for (const std::string& name : names) parts.emplace_back(name, Part(bytes, name));
  change(parts);
  // The views point into the strings of `parts`, so `parts` must not change between here and the
  // end of PackZip.
  std::vector<std::pair<std::string_view, std::string_view>> views(parts.begin(), parts.end());
  return datafile::PackZip(views).value();
}

// Part `name` with `from` replaced by `to`.
void Replace(Parts& parts, const std::string& name, const std::string& from,
             const std::string& to) {
  // Only the first occurrence is replaced. The text must be present in the part: otherwise find
  // gives npos and std::string::replace throws std::out_of_range, so a fixture that no longer
  // holds the expected markup stops the test instead of passing unchanged.
  for (auto& [partName, content] : parts) {
    if (partName == name) content.replace(content.find(from), from.size(), to);
  }
}

// Adds part `target` of the workbook with `content`, its relationship of `type` (as rId9) and
// its content type.
void AddPart(Parts& parts, const std::string& type, const std::string& target,
             const std::string& content) {
  // The id rId9 is fixed, so a package can take one added part; a second call would repeat the id.
  // Callers that refer to the part, such as WithChartSheetFirst, have to use the same id.
  Replace(parts, "xl/_rels/workbook.xml.rels", "</Relationships>",
          "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
          "2006/relationships/" +
              type + "\" Target=\"" + target + "\"/></Relationships>");
  // The target is relative to the xl folder in the relationship, but the content type needs the
  // full part name with a leading slash. Hence the "/xl/" here and the "xl/" in the part's own
  // name below.
  Replace(parts, "[Content_Types].xml", "</Types>",
          "<Override PartName=\"/xl/" + target +
              "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml." +
              type + "+xml\"/></Types>");
  parts.emplace_back("xl/" + target, content);
}

// The fixture with a calculation chain and a summary over the result column, whose formula has
// cached the 0 it showed before the series run.
std::string WithSummaryAndChain() {
  return Changed([](Parts& parts) {
    // The new formula covers D2:D3, the cells that the series run is about to fill. Its cached 0
    // would be out of date from then on, which makes it a good probe for values left behind.
    Replace(parts, "xl/worksheets/sheet2.xml", "<f aca=\"false\">SUM(Terv!A2:A3)</f><v>133</v>",
            "<f>MAX(Terv!D2:D3)</f><v>0</v>");
    // The chain lists the two formula cells: C3 on sheet 1 and B1 on sheet 2.
    AddPart(parts, "calcChain", "calcChain.xml",
            "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<c r=\"C3\" i=\"1\"/><c r=\"B1\" i=\"2\"/></calcChain>");
  });
}

TEST_F(WorkbookTest, SeriesMakesTheSpreadsheetComputeEveryFormulaAnew) {
  const std::string path = Copy(WithSummaryAndChain());
  ASSERT_EQ(RunCommand({"series", "--definition", kSigma0, path}).status, 0);
  const std::string after = ReadBytes(path);
  // The formula stays but its `<v>0</v>` is gone, so the old summary cannot be shown as if it were
  // current.
  EXPECT_THAT(Part(after, "xl/worksheets/sheet2.xml"),
              HasSubstr("<c r=\"B1\" s=\"0\" t=\"n\"><f>MAX(Terv!D2:D3)</f></c>"));
  EXPECT_THAT(Part(after, "xl/workbook.xml"),
              HasSubstr("<calcPr fullCalcOnLoad=\"1\" iterateCount=\"100\""));
  // The chain has to disappear from three places: the part itself, its relationship and its
  // content type. An entry left in either of the last two would refer to a part that the package
  // no longer holds.
  const auto names = datafile::ZipPackage::Open(after).value().PartNames().value();
  EXPECT_THAT(names, ::testing::Not(::testing::Contains("xl/calcChain.xml")));
  EXPECT_THAT(Part(after, "xl/_rels/workbook.xml.rels"), ::testing::Not(HasSubstr("calcChain")));
  EXPECT_THAT(Part(after, "[Content_Types].xml"), ::testing::Not(HasSubstr("calcChain")));
  // The table's own formula keeps the value the program reads as the case's factor.
  EXPECT_THAT(Part(after, kSheet), HasSubstr("<f aca=\"false\">C2-8</f><v>42</v>"));
}

const std::string kSheetList =
    "<sheet name=\"Terv\" sheetId=\"1\" state=\"visible\" r:id=\"rId2\"/>"
    "<sheet name=\"Jegyzet\" sheetId=\"2\" state=\"visible\" r:id=\"rId3\"/>";

// The fixture with the note sheet listed first, in the state given.
std::string WithNotesFirst(const std::string& state) {
  // Only the order and the state in the list change. The relationship ids stay with their sheets,
  // so Terv is still sheet1.xml although it is now listed second, and a choice by file name or by
  // list position alone can be told from the right one.
  return Changed([&state](Parts& parts) {
    Replace(parts, "xl/workbook.xml", kSheetList,
            "<sheet name=\"Jegyzet\" sheetId=\"2\" state=\"" + state +
                "\" r:id=\"rId3\"/><sheet name=\"Terv\" sheetId=\"1\" r:id=\"rId2\"/>");
  });
}

// The fixture with a chart sheet listed first.
std::string WithChartSheetFirst() {
  return Changed([](Parts& parts) {
    // rId9 is the id that AddPart gives to the relationship it adds; the two must agree for the
    // chart sheet to be found.
    Replace(parts, "xl/workbook.xml", "<sheets>",
            "<sheets><sheet name=\"Grafikon\" sheetId=\"3\" r:id=\"rId9\"/>");
    AddPart(parts, "chartsheet", "chartsheets/sheet1.xml",
            "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews></chartsheet>");
  });
}

struct SheetsBefore {
  const char* name;
  // A function instead of the bytes themselves, so that a workbook is built only when its own test
  // runs.
  std::function<std::string()> bytes;
  // googletest prints parameters through this, so a failure shows the row's name and not the raw
  // content of the struct.
  friend void PrintTo(const SheetsBefore& c, std::ostream* os) { *os << c.name; }
};

class DesignSheetTest : public ::testing::TestWithParam<SheetsBefore> {};

TEST_P(DesignSheetTest, SeriesFillsTheFirstVisibleWorksheet) {
  testing::TempFolder folder;
  const std::string path = folder.File("design.xlsx");
  testing::WriteBytes(path, GetParam().bytes());
  const auto run = RunCommand({"series", "--definition", kSigma0, path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string after = ReadBytes(path);
  // The design sheet gets the result although another sheet comes before it, and the note sheet
  // must stay free of it.
  EXPECT_THAT(Part(after, kSheet), HasSubstr("<t>EREDMENY</t>"));
  EXPECT_THAT(Part(after, "xl/worksheets/sheet2.xml"), ::testing::Not(HasSubstr("EREDMENY")));
}

// The first two rows cover the two states that hide a sheet. The chart sheet is visible but has no
// cells, so being visible is not enough for a sheet to be chosen.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignSheetTest,
    ::testing::Values(SheetsBefore{"HiddenSheetFirst", [] { return WithNotesFirst("hidden"); }},
                      SheetsBefore{"VeryHiddenSheetFirst",
                                   [] { return WithNotesFirst("veryHidden"); }},
                      SheetsBefore{"ChartSheetFirst", WithChartSheetFirst}),
    [](const auto& info) { return std::string(info.param.name); });

// Two rows styled below the two cases, as a class's design sheet often has them.
const std::string kStyledRow4 =
    "<row r=\"4\" s=\"1\" customFormat=\"true\"><c r=\"A4\" s=\"1\"/><c r=\"B4\" s=\"1\"/></row>";
const std::string kStyledRow5 =
    "<row r=\"5\" s=\"1\" customFormat=\"true\"><c r=\"A5\" s=\"1\"/></row>";

std::string WithStyledRows() {
  std::string sheet = Part(ReadBytes(kWorkbook), kSheet);
  // Inserted just before the end of the sheet data, behind the heading and the two cases in rows 1
  // to 3, which keeps the rows in ascending order.
  sheet.insert(sheet.find("</sheetData>"), kStyledRow4 + kStyledRow5);
  return datafile::RepackZip(ReadBytes(kWorkbook), kSheet, sheet).value();
}

TEST_F(WorkbookTest, StyledEmptyRowsBelowTheTableAreNoCasesAndStayAsTheyWere) {
  const std::string path = Copy(WithStyledRows());
  // A third case would start its own line with this number, so its absence shows that the styled
  // rows were not counted.
  EXPECT_THAT(RunCommand({"show", path}).out, ::testing::Not(HasSubstr("\n   3 ")));
  const auto run = RunCommand({"series", "--definition", kSigma0, path});
  ASSERT_EQ(run.status, 0) << run.err;
  // Both rows must still stand side by side at the end of the data, with no result cell added to
  // either.
  EXPECT_THAT(Part(ReadBytes(path), kSheet), HasSubstr(kStyledRow4 + kStyledRow5 + "</sheetData>"));
}

TEST_F(WorkbookTest, ACaseAddedIntoAStyledRowKeepsItsStyles) {
  const std::string path = Copy(WithStyledRows());
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  EXPECT_EQ(StaGetNCases(file), 2);
  // Adds one case behind case 2. The heading takes row 1, so case 3 falls on row 4, the first
  // styled row, and variable 1 of that case is cell A4.
  EXPECT_EQ(StaAddCases(file, 2, 1), 0);
  EXPECT_EQ(StaSetData(file, 1, 3, 7), 0);
  // The sheet is read back from the file only after the close has succeeded, so the check sees
  // what was saved.
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  // A4 takes the 7 and keeps its style, B4 stays an empty styled cell, and row 5 is not touched.
  EXPECT_THAT(
      Part(ReadBytes(path), kSheet),
      HasSubstr("<row r=\"4\" s=\"1\" customFormat=\"true\"><c r=\"A4\" s=\"1\"><v>7</v></c>"
                "<c r=\"B4\" s=\"1\"/></row>" +
                kStyledRow5 + "</sheetData>"));
}

// Markup that the fixture's sheet gets before its end: a dimension that is not the sheet's own
// stays as it is; the sheet's own grows wherever it stands.
struct OtherDimension {
  const char* name;
  std::string markup;
  std::string after;  // what it is after the series
  friend void PrintTo(const OtherDimension& c, std::ostream* os) { *os << c.name; }
};

class OtherDimensionTest : public ::testing::TestWithParam<OtherDimension> {};

TEST_P(OtherDimensionTest, SeriesWritesAWorkbookThatReadsBack) {
  testing::TempFolder folder;
  const std::string before = ReadBytes(kWorkbook);
  std::string sheet = Part(before, kSheet);
  // Searched from the end, so the markup lands inside the root element as its last child, behind
  // the sheet data.
  sheet.insert(sheet.rfind("</worksheet>"), GetParam().markup);
  const std::string path = folder.File("design.xlsx");
  testing::WriteBytes(path, datafile::RepackZip(before, kSheet, sheet).value());
  const auto run = RunCommand({"series", "--definition", kSigma0, path});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto shown = RunCommand({"show", path});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr("EREDMENY\n"));
  // The second case must still be shown with its own factors, followed by a result that starts
  // with "0.", so the added markup changed neither the table nor the place of the new column.
  EXPECT_THAT(shown.out, HasSubstr("   2   13  250  42  0."));
  const std::string after = Part(ReadBytes(path), kSheet);
  EXPECT_THAT(after, HasSubstr("</sheetData>"));
  // The markup must still be the last thing in the sheet, in its expected form. This catches a
  // rewrite that changes the wrong element or puts something behind it.
  EXPECT_THAT(after, HasSubstr(GetParam().after + "</worksheet>"));
}

// Leaves both elements open and declares the prefix q; each row that uses it adds its own content
// and the closing tags.
const std::string kExtension =
    "<extLst><ext uri=\"{00000000-0000-0000-0000-000000000001}\" xmlns:q=\"urn:example\">";

// The rows separate the ways in which an element can look like the sheet's own: the same local
// name in another namespace, the same name and namespace but nested in an extension, and foreign
// rows and cells. Matching by name alone would change a dimension in the first three or take row 9
// of the last one for data. In all rows the expected markup equals the one inserted.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherDimensionTest,
    ::testing::Values(OtherDimension{"OfAnotherNamespaceInAnExtension",
                                     kExtension + "<q:dimension ref=\"A1:C3\"/></ext></extLst>",
                                     kExtension + "<q:dimension ref=\"A1:C3\"/></ext></extLst>"},
                      OtherDimension{"OfTheSheetsNamespaceInAnExtension",
                                     kExtension + "<dimension ref=\"A1:C3\"/></ext></extLst>",
                                     kExtension + "<dimension ref=\"A1:C3\"/></ext></extLst>"},
                      OtherDimension{"OfAnotherNamespaceBesideTheSheetData",
                                     "<q:dimension xmlns:q=\"urn:example\" ref=\"A1:C3\"/>",
                                     "<q:dimension xmlns:q=\"urn:example\" ref=\"A1:C3\"/>"},
                      OtherDimension{
                          "RowsAndCellsOfAnotherNamespace",
                          "<q:sheetData xmlns:q=\"urn:example\"><q:row r=\"9\"><q:c r=\"A9\">"
                          "<q:v>1</q:v></q:c></q:row></q:sheetData>",
                          "<q:sheetData xmlns:q=\"urn:example\"><q:row r=\"9\"><q:c r=\"A9\">"
                          "<q:v>1</q:v></q:c></q:row></q:sheetData>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A workbook from a library that writes formulas without their values: no value of it is known,
// nor which rows are cases, so it is refused until a spreadsheet has calculated and saved it.
TEST_F(WorkbookTest, FormulasWithoutStoredValuesAreRefusedWithWhatToDo) {
  const std::string path = folder_.CopyOf(kUncalculated);
  const std::string before = ReadBytes(path);
  const auto run = RunCommand({"series", "--definition", kSigma0, path});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("A munkalap C2 cellájában képlet áll, amelynek az értékét a fájl "
                                 "nem tárolja"));
  EXPECT_THAT(run.err, HasSubstr("Nyissa meg és mentse el a fájlt egy táblázatkezelőben"));
  // The refusal has to come before anything is written, so the file is compared byte for byte.
  EXPECT_EQ(ReadBytes(path), before);
}

// The fixture's formula C3 (C2-8, cached 42) with its value as given.
std::string WithFormulaValue(const std::string& cell) {
  return Changed([&cell](Parts& parts) {
    // The whole cell is replaced, so a row of the table can vary the type attribute and the
    // formula as well as the stored value.
    Replace(parts, kSheet, "<c r=\"C3\" s=\"0\" t=\"n\"><f aca=\"false\">C2-8</f><v>42</v></c>",
            cell);
  });
}

struct FormulaValue {
  const char* name;
  std::string cell;
  std::optional<std::string> shown;  // the second case as shown; nothing when refused
  friend void PrintTo(const FormulaValue& c, std::ostream* os) { *os << c.name; }
};

class FormulaValueTest : public ::testing::TestWithParam<FormulaValue> {};

TEST_P(FormulaValueTest, IsReadOrTheFileIsRefusedNamingTheCell) {
  testing::TempFolder folder;
  const std::string path = folder.File("design.xlsx");
  testing::WriteBytes(path, WithFormulaValue(GetParam().cell));
  const auto run = RunCommand({"show", path});
  // A row without an expected line is one that must be refused; the early return keeps the checks
  // for a successful run from applying to it.
  if (!GetParam().shown) {
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("A(z) „Terv” munkalap C3 cellájában képlet áll"));
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(*GetParam().shown));
}

// An empty `<v>` has two meanings here. In a cell without a text type it is a missing value, and
// the file is refused; with t="str" it is a stored empty text, so the file is read and the second
// case is shown with nothing after 250. A text formula with no `<v>` at all is refused like a
// numeric one.
INSTANTIATE_TEST_SUITE_P(
    Table, FormulaValueTest,
    ::testing::Values(
        FormulaValue{"EmptyValue", "<c r=\"C3\"><f>C2-8</f><v></v></c>", std::nullopt},
        FormulaValue{"NoValue", "<c r=\"C3\"><f>C2-8</f></c>", std::nullopt},
        FormulaValue{"TextFormulaWithoutValue", "<c r=\"C3\" t=\"str\"><f>C2-8</f></c>",
                     std::nullopt},
        FormulaValue{"StoredNumber", "<c r=\"C3\"><f>C2-8</f><v>42</v></c>", "   2   13  250  42"},
        FormulaValue{"StoredEmptyText", "<c r=\"C3\" t=\"str\"><f>\"\"</f><v></v></c>",
                     "   2   13  250\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage to the package's directory that minizip walks over without a word.
struct DamagedDirectory {
  const char* name;
  std::function<void(std::string&)> damage;
  friend void PrintTo(const DamagedDirectory& c, std::ostream* os) { *os << c.name; }
};

class DamagedDirectoryTest : public ::testing::TestWithParam<DamagedDirectory> {};

TEST_P(DamagedDirectoryTest, SeriesFailsAndLeavesTheFileAsItWas) {
  testing::TempFolder folder;
  std::string bytes = ReadBytes(kWorkbook);
  // Changes `bytes` in place, so the comparison at the end is with the damaged file as written,
  // not with the fixture.
  GetParam().damage(bytes);
  const std::string path = folder.File("damaged.xlsx");
  testing::WriteBytes(path, bytes);
  const auto run = RunCommand({"series", "--definition", kSigma0, path});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("hibás"));
  EXPECT_EQ(ReadBytes(path), bytes);
}

// The offset of the n-th (from 0) entry of the central directory.
std::size_t DirectoryEntry(const std::string& bytes, int n) {
  // "PK\1\2" is the signature that starts each central directory entry. Each turn continues one
  // byte behind the last hit, so n = 7 means the first hit and seven more, the eighth entry. The
  // package must hold more than n entries; the fixture has ten.
  std::size_t at = bytes.find("PK\1\2");
  for (; n > 0; --n) at = bytes.find("PK\1\2", at + 1);
  return at;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedDirectoryTest,
                         ::testing::Values(DamagedDirectory{"EntryInTheMiddle",
                                                            [](std::string& bytes) {
                                                              // Offset 2 is the third byte of the signature, so
                                                              // "PK\1\2" turns into "PKX\2" and the entry is no
                                                              // longer recognised, while the entries around it
                                                              // stay intact.
                                                              bytes[DirectoryEntry(bytes, 7) + 2] =
                                                                  'X';
                                                            }},
                                           DamagedDirectory{
                                               "EndRecordCountsFewerEntries",
                                               [](std::string& bytes) {
                                                 // The end record is the last structure of a zip
                                                 // file, hence the search from the end. Both counts
                                                 // are two-byte little-endian fields, so setting the
                                                 // low byte makes the record claim 7 entries where
                                                 // the package has 10.
                                                 const std::size_t end = bytes.rfind("PK\5\6");
                                                 bytes[end + 8] = 7;   // entries on this disk
                                                 bytes[end + 10] = 7;  // entries in all
                                               }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookTest, ShowReadsTheFirstSheetWithTheFormulasValues) {
  const auto run = RunCommand({"show", folder_.CopyOf(kWorkbook)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Eset   X1   X2  X3\n"));
  // The 42 belongs to C3, which holds the formula C2-8: the stored value is shown, not the
  // formula.
  EXPECT_THAT(run.out, HasSubstr("   2   13  250  42\n"));
}

TEST_F(WorkbookTest, TextCellsSurviveAWorkbookBetweenCsvFiles) {
  const std::string workbook = folder_.File("text.xlsx");
  const std::string back = folder_.File("back.csv");
  const std::string csv = folder_.CopyOf(kTextCsv);
  ASSERT_EQ(RunCommand({"convert", csv, workbook}).status, 0);
  ASSERT_EQ(RunCommand({"convert", workbook, back}).status, 0);
  // Compares what show prints for both files, not their bytes, so a different but equal way of
  // writing the CSV does not matter. Only the first 200 characters are compared.
  EXPECT_EQ(RunCommand({"show", back}).out.substr(0, 200),
            RunCommand({"show", csv}).out.substr(0, 200));
}

// A new workbook is written beside its name, as every data file is: the temporary folder plays
// no part, even one that does not exist.
TEST_F(WorkbookTest, ANewWorkbookIsMadeWhenTheTemporaryFolderIsMissing) {
  const std::string csv = folder_.CopyOf(kTextCsv);
  const char* const before = std::getenv("TMPDIR");
  // Copied into a string because the pointer from getenv may no longer be valid after setenv. The
  // optional keeps a variable that was not set apart from one set to an empty text.
  const std::optional<std::string> kept =
      before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("TMPDIR", folder_.File("nincs-ilyen-mappa").c_str(), 1);
  const std::string workbook = folder_.File("t.xlsx");
  const auto run = RunCommand({"convert", csv, workbook});
  // Restored before the first ASSERT, which would leave the function on failure and let the
  // missing folder affect later tests in the same process.
  if (kept) {
    ::setenv("TMPDIR", kept->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(RunCommand({"show", workbook}).out, RunCommand({"show", csv}).out);
}

// Sets the uncompressed size that the package's headers give for part `name`.
void ClaimSize(std::string& package, const std::string& name, std::uint32_t size) {
  // The name occurs in the local header and in the central directory, and could also occur in
  // other content. A hit counts only if a header signature stands at the right distance before it:
  // the name follows 30 fixed bytes in a local header and 46 in a directory entry. The size field
  // is at offset 22 in the first and 24 in the second.
  for (std::size_t at = package.find(name); at != std::string::npos;
       at = package.find(name, at + 1)) {
    // Without the lower bound, `at - 30` would wrap around for a hit near the start, as the type
    // is unsigned.
    if (at >= 30 && package.compare(at - 30, 4, "PK\3\4") == 0) {
      std::memcpy(package.data() + at - 30 + 22, &size, 4);
    } else if (at >= 46 && package.compare(at - 46, 4, "PK\1\2") == 0) {
      std::memcpy(package.data() + at - 46 + 24, &size, 4);
    }
  }
}

std::string WithSheet(const std::string& cells) {
  // The sheet is reduced to the rows given, while the other parts stay those of the fixture. A
  // refusal is then due to these rows and not to the rest of the package.
  const std::string xml =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<sheetData>" +
      cells + "</sheetData></worksheet>";
  auto packed = datafile::RepackZip(ReadBytes(kWorkbook), kSheet, xml);
  return packed.ok() ? packed.value() : std::string();
}

struct Hostile {
  const char* name;
  std::function<std::string()> bytes;
  const char* message;
  friend void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }
};

class HostileWorkbookTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileWorkbookTest, IsRefusedWithAMessage) {
  testing::TempFolder folder;
  const std::string path = folder.File("hostile.xlsx");
  testing::WriteBytes(path, GetParam().bytes());
  const auto run = RunCommand({"show", path});
  // The exact status is left open; the message is what shows that the file was refused for the
  // expected reason.
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
}

// Two rows claim far more than they hold. The cell XFD1048576 is the last one of a full sheet, so
// a table reaching to it would have 16384 * 1048576, over 17 thousand million cells, from a single
// stored value. ZZZZ lies beyond XFD, the last column that a sheet can have.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileWorkbookTest,
    ::testing::Values(
        Hostile{"ZipBomb",
                [] {
                  std::string bytes = ReadBytes(kWorkbook);
                  // Claims 4294967280 bytes for the sheet, while the compressed data stay as they
                  // were. The refusal for size is therefore expected on the strength of the
                  // header.
                  ClaimSize(bytes, kSheet, 0xFFFFFFF0u);
                  return bytes;
                },
                "A fájl túl nagy"},
        Hostile{
            "SheetClaimingMillionsOfCells",
            [] { return WithSheet("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"); },
            "A fájl túl nagy"},
        Hostile{"CellBeyondTheLastColumn",
                [] { return WithSheet("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>"); },
                "A fájl túl nagy"},
        Hostile{"CellsOutOfOrder",
                [] {
                  // B1 stands before A1 in the same row; both are valid cells, and only their
                  // order is wrong.
                  return WithSheet(
                      "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>");
                },
                "a(z) „Terv” munkalap sorai vagy cellái nem sorrendben állnak"},
        Hostile{"NoVisibleWorksheet",
                [] {
                  return Changed([](Parts& parts) {
                    Replace(parts, "xl/workbook.xml", kSheetList,
                            "<sheet name=\"Terv\" sheetId=\"1\" state=\"hidden\" r:id=\"rId2\"/>"
                            "<sheet name=\"Jegyzet\" sheetId=\"2\" state=\"hidden\" "
                            "r:id=\"rId3\"/>");
                  });
                },
                "a munkafüzetben nincs látható munkalap"},
        Hostile{"EntityExpansion",
                [] {
                  // Entity b stands for four times a, which is 4 * 4 = 16 characters, so size
                  // plays no part: the message expected is the one for unreadable XML, not the one
                  // for a file that is too large.
                  return WithSheet("").empty()
                             ? std::string()
                             : datafile::RepackZip(ReadBytes(kWorkbook), kSheet,
                                                   "<!DOCTYPE a [<!ENTITY a \"aaaa\">"
                                                   "<!ENTITY b \"&a;&a;&a;&a;\">]>"
                                                   "<worksheet>&b;</worksheet>")
                                   .value();
                },
                "nem olvasható XML"},
        Hostile{"NotAPackage", [] { return std::string("X1,X2\n1,2\n"); }, "nem zip csomag"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace meresszim
