// Workbooks as the program writes them: no byte depends on the user's locale, nothing is written
// that the reader would refuse, a rewrite makes a spreadsheet compute every formula anew, and the
// plan of a sheet's rewrite only goes forward.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "datafile/format.h"
#include "datafile/sta.h"
#include "datafile/xlsx/file.h"
#include "datafile/xlsx/plan.h"
#include "datafile/xlsx/recalc.h"
#include "datafile/xlsx/workbook.h"
#include "datafile/xlsx/zip.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::Contents;
using testing::kBlank;

// Whether the C library has a Hungarian locale, which writes numbers with a decimal comma; when
// the system has none, it is generated once into a folder of the test's own.
bool HungarianLocaleAvailable() {
  static testing::TempFolder folder;
  static const bool available = [] {
    if (std::setlocale(LC_ALL, "hu_HU.UTF-8") == nullptr) {
      const std::string command =
          "localedef -c -i hu_HU -f UTF-8 '" + folder.File("hu_HU.UTF-8") + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) == -1) return false;
      ::setenv("LOCPATH", folder.path().c_str(), 1);
    }
    const bool comma = std::setlocale(LC_ALL, "hu_HU.UTF-8") != nullptr &&
                       *std::localeconv()->decimal_point == ',';
    std::setlocale(LC_ALL, "C");
    return comma;
  }();
  return available;
}

// The C library's locale set to the Hungarian one while it lives, the C locale again after.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : ready_(HungarianLocaleAvailable()) {
    if (ready_) std::setlocale(LC_ALL, "hu_HU.UTF-8");
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

const Contents kTable = {{"X1", "Hőfok", "EREDMENY"},
                         {{0.7, 1e-300, -12345.678}, {kBlank, 2.5, 0.1}}};

std::string Written(const testing::TempFolder& folder, const std::string& extension) {
  const std::string path = folder.File("table" + extension);
  testing::WriteContents(path, kTable);
  return testing::ReadBytes(path);
}

class LocaleTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LocaleTest, NoByteOfAWrittenFileDependsOnTheLocale) {
  testing::TempFolder folder;
  const std::string extension = GetParam();
  // A time stamp in the file may turn between two writes: then the three are made again.
  std::string before;
  std::string comma;
  std::string after;
  for (int attempt = 0; attempt < 3 && (attempt == 0 || before != after); ++attempt) {
    before = Written(folder, extension);
    {
      DecimalCommaLocale locale;
      if (!locale.ready()) GTEST_SKIP() << "no locale with a decimal comma";
      comma = Written(folder, extension);
    }
    after = Written(folder, extension);
  }
  EXPECT_EQ(comma, before);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, LocaleTest, ::testing::ValuesIn(testing::EveryExtension()),
                         testing::ExtensionName);

TEST(WorkbookNumbers, EveryNumberInTheXmlOfANewWorkbookHasADecimalPoint) {
  testing::TempFolder folder;
  std::string bytes;
  {
    DecimalCommaLocale locale;
    if (!locale.ready()) GTEST_SKIP() << "no locale with a decimal comma";
    bytes = Written(folder, ".xlsx");
  }
  auto package = datafile::ZipPackage::Open(bytes);
  ASSERT_TRUE(package.ok());
  const std::regex commaNumber("[0-9],[0-9]");
  auto names = package.value().PartNames();
  ASSERT_TRUE(names.ok());
  for (const std::string& name : names.value()) {
    auto xml = package.value().Read(name, std::uint64_t{1} << 20);
    ASSERT_TRUE(xml.ok() && xml.value()) << name;
    EXPECT_FALSE(std::regex_search(*xml.value(), commaNumber)) << name << ": " << *xml.value();
  }
}

// A table whose workbook the reader would refuse is refused by the write first; the same table
// one case shorter is written and read back.
// Deleting the last cases of a large workbook skips the markup of their rows, megabytes of it,
// without reading it; the rewrite still copies what follows them from its own place.
TEST(WorkbookRewrite, DeletingManyCasesAtTheEndKeepsTheRest) {
  testing::TempFolder folder;
  const std::string path = folder.File("large.xlsx");
  Contents contents{{"A", "B", "C"}, {}};
  for (std::int32_t k = 1; k <= 40000; ++k) contents.cases.push_back({k + 0.5, -k * 1.0, 7.0});
  testing::WriteContents(path, contents);
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  ASSERT_EQ(StaDeleteCases(file, 10001, 40000), 0) << StaLastError();
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  contents.cases.resize(10000);
  EXPECT_EQ(testing::ReadContents(path), contents);
}

TEST(WorkbookSize, WhatTheReaderWouldRefuseIsNotWritten) {
  const datafile::Format& xlsx = datafile::XlsxFormat();
  // Blank but for the last cell: more cells than a sheet of a few bytes may claim.
  const auto sparse = [](std::int32_t cases) {
    datafile::Table table(1024, cases);
    table.Set(1024, cases, 1);
    return table;
  };
  auto refused = datafile::EncodedBytes(xlsx, sparse(1025), datafile::Origin(), true);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, StaFailure::BadArgument);
  EXPECT_THAT(refused.failure().message, ::testing::HasSubstr("nem íródott ki"));

  auto written = datafile::EncodedBytes(xlsx, sparse(1024), datafile::Origin(), true);
  ASSERT_TRUE(written.ok());
  testing::TempFolder folder;
  testing::WriteBytes(folder.File("sparse.xlsx"), written.value());
  const int fd = ::open(folder.File("sparse.xlsx").c_str(), O_RDONLY);
  auto read = xlsx.Load(fd, written.value().size());
  ::close(fd);
  ASSERT_TRUE(read.ok()) << read.failure().message;
  EXPECT_EQ(read.value().table.cases(), 1024);
}

// A variable without a name (an empty header cell of a .csv) has an empty text for its name, so
// that it keeps its column even when it holds no value.
TEST(WorkbookNames, AnEmptyNameIsAnEmptyText) {
  testing::TempFolder folder;
  const std::string path = folder.File("unnamed.xlsx");
  const Contents contents{{"", "B", ""}, {{1, 2, kBlank}}};
  testing::WriteContents(path, contents);
  EXPECT_EQ(testing::ReadContents(path), contents);
}

struct XmlEdit {
  const char* name;
  std::string xml;
  std::string edited;
  friend void PrintTo(const XmlEdit& c, std::ostream* os) { *os << c.name; }
};

class FullCalculationTest : public ::testing::TestWithParam<XmlEdit> {};

TEST_P(FullCalculationTest, TheWorkbookAsksForAFullCalculationOnLoad) {
  auto edited = datafile::WithFullCalculationOnLoad(GetParam().xml);
  ASSERT_TRUE(edited.ok());
  EXPECT_EQ(edited.value(), GetParam().edited);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullCalculationTest,
    ::testing::Values(
        XmlEdit{"NoCalcPr", "<workbook><sheets/></workbook>",
                "<workbook><sheets/><calcPr fullCalcOnLoad=\"1\"/></workbook>"},
        XmlEdit{"NoCalcPrBeforeExtLst", "<workbook><sheets/><extLst/></workbook>",
                "<workbook><sheets/><calcPr fullCalcOnLoad=\"1\"/><extLst/></workbook>"},
        XmlEdit{"Prefixed", "<x:workbook xmlns:x=\"u\"><x:sheets/></x:workbook>",
                "<x:workbook xmlns:x=\"u\"><x:sheets/><x:calcPr fullCalcOnLoad=\"1\"/>"
                "</x:workbook>"},
        XmlEdit{"CalcPrWithout", "<workbook><calcPr calcId=\"1\"/></workbook>",
                "<workbook><calcPr fullCalcOnLoad=\"1\" calcId=\"1\"/></workbook>"},
        XmlEdit{"CalcPrOff", "<workbook><calcPr calcId=\"1\" fullCalcOnLoad='0'/></workbook>",
                "<workbook><calcPr calcId=\"1\" fullCalcOnLoad='1'/></workbook>"},
        XmlEdit{"CalcPrOn", "<workbook><calcPr fullCalcOnLoad=\"true\"/></workbook>",
                "<workbook><calcPr fullCalcOnLoad=\"true\"/></workbook>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaValues, FormulaCellsLoseTheirCachedValuesOthersKeepThem) {
  auto edited = datafile::WithoutCachedFormulaValues(
      "<worksheet><sheetData><row r=\"1\">"
      "<c r=\"A1\"><f>B1*2</f><v>3</v></c><c r=\"B1\"><v>1.5</v></c>"
      "<c r=\"C1\" t=\"str\"><f t=\"shared\" si=\"0\"/><v>x</v></c><c r=\"D1\"><f>1</f></c>"
      "</row></sheetData></worksheet>");
  ASSERT_TRUE(edited.ok());
  EXPECT_EQ(edited.value(),
            "<worksheet><sheetData><row r=\"1\">"
            "<c r=\"A1\"><f>B1*2</f></c><c r=\"B1\"><v>1.5</v></c>"
            "<c r=\"C1\" t=\"str\"><f t=\"shared\" si=\"0\"/></c><c r=\"D1\"><f>1</f></c>"
            "</row></sheetData></worksheet>");
}

// One step of a sheet's rewrite: copy up to, skip up to, or insert.
struct PlanStep {
  enum class Kind { Copy, Skip, Insert } kind;
  std::uint32_t to = 0;
  std::string text;
};

PlanStep CopyTo(std::uint32_t to) { return {PlanStep::Kind::Copy, to, {}}; }
PlanStep SkipTo(std::uint32_t to) { return {PlanStep::Kind::Skip, to, {}}; }
PlanStep Insert(std::string text) { return {PlanStep::Kind::Insert, 0, std::move(text)}; }

struct PlanCase {
  const char* name;
  std::vector<PlanStep> steps;
  std::optional<std::string> made;  // nothing when the plan is refused
  std::uint32_t length = 10;        // of the markup, as the plan is told
  friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class MarkupPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(MarkupPlanTest, MakesWhatItsStepsSayOrRefusesAPlanThatDoesNotGoForward) {
  // The markup comes in pieces of three bytes, as a part comes inflated.
  const std::string markup = "0123456789";
  std::size_t given = 0;
  const auto next = [&]() -> datafile::Outcome<std::string_view> {
    const std::string_view piece = std::string_view(markup).substr(given, 3);
    given += piece.size();
    return piece;
  };
  std::string made;
  const datafile::ByteSink sink = [&made](std::string_view piece) {
    made += piece;
    return datafile::MaybeFailure();
  };
  datafile::MarkupPlan plan(next, GetParam().length, sink);
  for (const PlanStep& step : GetParam().steps) {
    switch (step.kind) {
      case PlanStep::Kind::Copy:
        plan.CopyTo(step.to);
        break;
      case PlanStep::Kind::Skip:
        plan.SkipTo(step.to);
        break;
      case PlanStep::Kind::Insert:
        plan.Insert(step.text);
        break;
    }
  }
  auto length = plan.Finish();
  if (!GetParam().made) {
    ASSERT_FALSE(length.ok());
    EXPECT_EQ(length.failure().kind, StaFailure::NotDataFile);
    return;
  }
  ASSERT_TRUE(length.ok()) << length.failure().message;
  EXPECT_EQ(made, *GetParam().made);
  EXPECT_EQ(length.value(), made.size());
  EXPECT_EQ(given, markup.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkupPlanTest,
    ::testing::Values(
        PlanCase{"NoStepsCopiesTheWhole", {}, "0123456789"},
        PlanCase{"CopiesInsertsAndLeavesOut",
                 {CopyTo(2), Insert("ab"), SkipTo(4), CopyTo(5), Insert("c"), Insert("d")},
                 "01ab4cd56789"},
        PlanCase{"LeavesOutAcrossPieces", {CopyTo(1), SkipTo(8), Insert("x")}, "0x89"},
        PlanCase{"InsertsAtTheEnd", {CopyTo(10), Insert("</x>")}, "0123456789</x>"},
        PlanCase{
            "ACopyInPlaceIsNoStep", {CopyTo(4), CopyTo(4), SkipTo(4), Insert("-")}, "0123-456789"},
        PlanCase{"ACopyThatGoesBack", {CopyTo(6), Insert("x"), CopyTo(3)}, std::nullopt},
        PlanCase{"ASkipThatGoesBack", {SkipTo(6), SkipTo(5), Insert("x")}, std::nullopt},
        PlanCase{"ACopyPastTheEnd", {CopyTo(11)}, std::nullopt},
        PlanCase{"MarkupShorterThanItsLength", {}, std::nullopt, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// The text in pieces of `size` bytes, then an empty one.
datafile::MarkupPlan::NextPiece InPieces(const std::string& text, std::size_t size) {
  return [&text, size, at = std::size_t{0}]() mutable -> datafile::Outcome<std::string_view> {
    const std::string_view piece = std::string_view(text).substr(at, size);
    at += piece.size();
    return piece;
  };
}

// A sheet's XML with a result column and its one case added as a series adds them, without a
// package around it.
std::string WithResultColumn(const std::string& xml) {
  auto sheet = datafile::ParseSheet(InPieces(xml, 7), {}, "");
  EXPECT_TRUE(sheet.ok()) << sheet.failure().message;
  if (!sheet.ok()) return {};
  datafile::Table table({"X1", "EREDMENY"}, 1, {2.5, 0.5});
  datafile::Origin origin(nullptr, 1, 1);
  origin.AddVars(1, 1);
  origin.NoteName(2);
  origin.NoteCell(2, 1);
  std::string made;
  auto length = datafile::EditSheet(sheet.value(), InPieces(xml, 5), table, origin, true,
                                    [&made](std::string_view piece) {
                                      made += piece;
                                      return datafile::MaybeFailure();
                                    });
  EXPECT_TRUE(length.ok()) << length.failure().message;
  return made;
}

const std::string kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string kData =
    "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>X1</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>2.5</v></c></row></sheetData>";
const std::string kEditedData =
    "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>X1</t></is></c>"
    "<c r=\"B1\" t=\"inlineStr\"><is><t>EREDMENY</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>2.5</v></c><c r=\"B2\"><v>0.5</v></c></row></sheetData>";

TEST(SheetEdit, TheSheetsOwnDimensionGrowsWhereverItStands) {
  EXPECT_EQ(WithResultColumn("<worksheet " + kMain + "><dimension ref=\"A1:A2\"/>" + kData +
                             "</worksheet>"),
            "<worksheet " + kMain + "><dimension ref=\"A1:B2\"/>" + kEditedData + "</worksheet>");
  EXPECT_EQ(WithResultColumn("<worksheet " + kMain + ">" + kData +
                             "<dimension ref=\"A1:A2\"/></worksheet>"),
            "<worksheet " + kMain + ">" + kEditedData + "<dimension ref=\"A1:B2\"/></worksheet>");
}

TEST(SheetEdit, MarkupOfAnotherNamespaceOrPlaceIsCopiedAsItStands) {
  const std::string other =
      "<q:dimension xmlns:q=\"urn:q\" ref=\"A1\"/>"
      "<extLst><ext><dimension ref=\"A1\"/><sheetData><row r=\"7\"/></sheetData></ext></extLst>";
  EXPECT_EQ(WithResultColumn("<worksheet " + kMain + ">" + kData + other + "</worksheet>"),
            "<worksheet " + kMain + ">" + kEditedData + other + "</worksheet>");
}

}  // namespace
}  // namespace meresszim
