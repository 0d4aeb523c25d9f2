// Workbooks as the program writes them: no byte depends on the user's locale, nothing is written
// that the reader would refuse, and a rewrite makes a spreadsheet compute every formula anew.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "datafile/format.h"
#include "datafile/sta.h"
#include "datafile/xlsx_recalc.h"
#include "datafile/xlsx_zip.h"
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

}  // namespace
}  // namespace meresszim
