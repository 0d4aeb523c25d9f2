// Workbooks as a spreadsheet program writes them, through series, show and convert: the series
// run adds the EREDMENY column to the first sheet alone, and a hostile workbook is refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>

#include "datafile/xlsx_zip.h"
#include "tests/app/command_run.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::RunCommand;

const std::string kWorkbook = MERESSZIM_FIXTURES_DIR "/xlsx/design.xlsx";
const std::string kTextCsv = MERESSZIM_FIXTURES_DIR "/csv/design_text.csv";
const std::string kSigma0 = MERESSZIM_FIXTURES_DIR "/definition_sigma0.txt";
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
  std::string Copy(const std::string& bytes) const {
    const std::string path = folder_.File("design.xlsx");
    testing::WriteBytes(path, bytes);
    return path;
  }

  testing::TempFolder folder_;
};

TEST_F(WorkbookTest, SeriesAddsTheResultColumnAndKeepsEverythingElse) {
  const std::string before = ReadBytes(kWorkbook);
  const std::string path = Copy(before);
  const auto run = RunCommand({"series", "--definition", kSigma0, path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string after = ReadBytes(path);
  for (const std::string& name : kParts) {
    if (name != kSheet) {
      EXPECT_EQ(Part(after, name), Part(before, name)) << name;
    }
  }
  // Without the new cells and the grown extent, the sheet is the one read, byte for byte.
  const std::string sheet = Part(after, kSheet);
  EXPECT_THAT(sheet, HasSubstr("<c r=\"D1\" t=\"inlineStr\"><is><t>EREDMENY</t></is></c></row>"));
  std::string stripped = std::regex_replace(sheet, std::regex("<c r=\"D[0-9]+\"[^>]*>.*?</c>"), "");
  stripped = std::regex_replace(stripped, std::regex("ref=\"A1:D3\""), "ref=\"A1:C3\"");
  EXPECT_EQ(stripped, Part(before, kSheet));

  const auto shown = RunCommand({"show", path});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr("EREDMENY"));
}

TEST_F(WorkbookTest, ShowReadsTheFirstSheetWithTheFormulasValues) {
  const auto run = RunCommand({"show", kWorkbook});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Eset   X1   X2  X3\n"));
  EXPECT_THAT(run.out, HasSubstr("   2   13  250  42\n"));
}

TEST_F(WorkbookTest, TextCellsSurviveAWorkbookBetweenCsvFiles) {
  const std::string workbook = folder_.File("text.xlsx");
  const std::string back = folder_.File("back.csv");
  ASSERT_EQ(RunCommand({"convert", kTextCsv, workbook}).status, 0);
  ASSERT_EQ(RunCommand({"convert", workbook, back}).status, 0);
  EXPECT_EQ(RunCommand({"show", back}).out.substr(0, 200),
            RunCommand({"show", kTextCsv}).out.substr(0, 200));
}

// Sets the uncompressed size that the package's headers give for part `name`.
void ClaimSize(std::string& package, const std::string& name, std::uint32_t size) {
  for (std::size_t at = package.find(name); at != std::string::npos;
       at = package.find(name, at + 1)) {
    if (at >= 30 && package.compare(at - 30, 4, "PK\3\4") == 0) {
      std::memcpy(package.data() + at - 30 + 22, &size, 4);
    } else if (at >= 46 && package.compare(at - 46, 4, "PK\1\2") == 0) {
      std::memcpy(package.data() + at - 46 + 24, &size, 4);
    }
  }
}

std::string WithSheet(const std::string& cells) {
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
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileWorkbookTest,
    ::testing::Values(
        Hostile{"ZipBomb",
                [] {
                  std::string bytes = ReadBytes(kWorkbook);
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
                  return WithSheet(
                      "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>");
                },
                "nem sorrendben állnak"},
        Hostile{"EntityExpansion",
                [] {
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
