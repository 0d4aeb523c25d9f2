// Design files as spreadsheets and statistics packages write them, through series, show and
// convert: the series run adds the EREDMENY column alone, in the file's own dialect.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/command_run.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;
using testing::kSigma0;
using testing::ReadBytes;
using testing::RunCommand;

const std::string kFixtures = MERESSZIM_FIXTURES_DIR "/csv/";

struct ToolFile {
  const char* name;         // NAME.csv, and NAME.series: the same after the series run
  const char* firstColumn;  // of the factors, or "" when the file holds just the factors
  const char* shown;        // a cell's text as show prints it
  const char* staRefusal;   // why a .sta cannot hold the file (text, long names), or ""
  // Names the case in test output.
  friend void PrintTo(const ToolFile& c, std::ostream* os) { *os << c.name; }
};

class CsvBridgeTest : public ::testing::TestWithParam<ToolFile> {
 protected:
  std::string Fixture(const char* ending) const { return kFixtures + GetParam().name + ending; }
  // A copy of the fixture to work on.
  std::string Copy() const { return folder_.CopyOf(Fixture(".csv")); }

  testing::TempFolder folder_;
};

TEST_P(CsvBridgeTest, SeriesAddsTheResultColumnAlone) {
  const std::string path = Copy();
  Arguments args = {"series", "--definition", kSigma0};
  if (*GetParam().firstColumn != '\0')
    args.insert(args.end(), {"--first-column", GetParam().firstColumn});
  args.push_back(path);
  const auto run = RunCommand(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(path), ReadBytes(Fixture(".series")));
}

TEST_P(CsvBridgeTest, ShowPrintsTheCells) {
  const auto run = RunCommand({"show", Copy()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(GetParam().shown));
}

TEST_P(CsvBridgeTest, ConvertsBothWaysOrRefusesToLoseTextOrNames) {
  const std::string sta = folder_.File("design.sta");
  const std::string again = folder_.File("again.csv");
  const std::string csv = Copy();
  const auto toSta = RunCommand({"convert", csv, sta});
  if (*GetParam().staRefusal != '\0') {
    EXPECT_EQ(toSta.status, 2);
    EXPECT_THAT(toSta.err, HasSubstr(GetParam().staRefusal));
    EXPECT_FALSE(std::filesystem::exists(sta));
    ASSERT_EQ(RunCommand({"convert", csv, again}).status, 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(Fixture(".csv")));
    return;
  }
  ASSERT_EQ(toSta.status, 0) << toSta.err;
  ASSERT_EQ(RunCommand({"convert", sta, again}).status, 0);
  EXPECT_EQ(testing::ReadContents(again), testing::ReadContents(csv));
}

INSTANTIATE_TEST_SUITE_P(Tools, CsvBridgeTest,
                         ::testing::Values(ToolFile{"spreadsheet_hu", "", "300.25",
                                                    "„Hőmérséklet”"},
                                           ToolFile{"spreadsheet_utf8", "", "300.25", ""},
                                           ToolFile{"tab_export", "", "490", ""},
                                           ToolFile{"stats_quoted", "", "210.5", ""},
                                           ToolFile{"design_text", "3", "-+0", "szöveg áll"},
                                           ToolFile{"mac_excel", "2", "300.25", ""},
                                           ToolFile{"libreoffice_hu", "", "40.25", ""},
                                           ToolFile{"filled_down", "2", "490", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Excel's "Unicode text": UTF-16 with tabs, saved as .txt, read as delimited text and written back
// in its own dialect.
TEST(TextFileBridgeTest, ExcelsUnicodeTextRunsAsADesign) {
  testing::TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + "excel_unicode.txt");
  const auto run = RunCommand({"series", "--definition", kSigma0, "--first-column", "2", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(path), ReadBytes(kFixtures + "excel_unicode.series"));
  const std::string csv = folder.File("design.csv");
  ASSERT_EQ(RunCommand({"convert", path, csv}).status, 0);
  EXPECT_EQ(testing::ReadContents(csv), testing::ReadContents(path));
}

}  // namespace
}  // namespace meresszim
