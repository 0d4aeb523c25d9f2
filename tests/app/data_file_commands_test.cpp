// meresszim convert and meresszim show, through the command line with captured streams.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <sstream>

#include "app/command_line.h"
#include "tests/app/command_run.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::CommandRun;
using testing::Contents;
using ::testing::HasSubstr;
using testing::kBlank;
using ::testing::MatchesRegex;
using testing::RunCommand;
using testing::TempFolder;

// One line of Hungarian on standard error, nothing on standard output, and the status.
void ExpectRefusal(const CommandRun& run, const std::string& reason, int status = kExitBadInput) {
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, "");
  // The matcher has to fit the whole text, so a second line or a missing newline at the end fails.
  EXPECT_THAT(run.err, MatchesRegex("meresszim: [^\n]+\n"));
  EXPECT_THAT(run.err, HasSubstr(reason));
}

// The values are ones a round trip could spoil: 0.1 + 0.2 is 0.30000000000000004 and needs 17
// significant digits, -1e-300 needs an exponent, and a reader that dropped the empty fields would
// shift the columns.
const Contents kResults{
    {"X1", "X2", "X3", "EREDMENY"},
    {{120, 350, 50, 765.4834}, {13, kBlank, 42, 0.1 + 0.2}, {kBlank, kBlank, kBlank, -1e-300}}};

TEST(ConvertCommandTest, StaToCsvAndBackKeepsNamesOrderValuesAndBlanks) {
  TempFolder folder;
  testing::WriteContents(folder.File("a.sta"), kResults);
  const CommandRun toCsv = RunCommand({"convert", folder.File("a.sta"), folder.File("b.csv")});
  EXPECT_EQ(toCsv.status, 0) << toCsv.err;
  EXPECT_EQ(toCsv.out, folder.File("b.csv") + ": 4 változó, 3 eset.\n");
  // A blank becomes an empty field, so the last row starts with three commas, and 0.1 + 0.2 gets
  // all the digits that it takes to read the same double back.
  EXPECT_EQ(testing::ReadBytes(folder.File("b.csv")),
            "X1,X2,X3,EREDMENY\n120,350,50,765.4834\n13,,42,0.30000000000000004\n,,,-1e-300\n");
  EXPECT_EQ(RunCommand({"convert", folder.File("b.csv"), folder.File("c.sta")}).status, 0);
  EXPECT_EQ(testing::ReadContents(folder.File("c.sta")), kResults);
}

TEST(ConvertCommandTest, CsvToCsvKeepsTheDialectUnlessOneIsChosen) {
  TempFolder folder;
  // Semicolons, decimal commas, CRLF line ends, a text cell and blanks at both ends of a row. The
  // 1,50 has to come back with its zero, which writing it anew as a number would lose.
  const std::string semicolons = "A;HOSSZUNEV;M\r\n1,50;2;x\r\n;-0,25;\r\n";
  testing::WriteBytes(folder.File("in.csv"), semicolons);
  ASSERT_EQ(RunCommand({"convert", folder.File("in.csv"), folder.File("same.csv")}).status, 0);
  EXPECT_EQ(testing::ReadBytes(folder.File("same.csv")), semicolons);
  ASSERT_EQ(RunCommand({"convert", "--csv-dialect", "comma", folder.File("in.csv"),
                        folder.File("comma.csv")})
                .status,
            0);
  EXPECT_EQ(testing::ReadBytes(folder.File("comma.csv")), "A,HOSSZUNEV,M\n1.5,2,x\n,-0.25,\n");
  // This reads comma.csv, the output of the step before, so ASSERT_EQ ends the test if that step
  // failed.
  ASSERT_EQ(RunCommand({"convert", "--csv-dialect", "tab", folder.File("comma.csv"),
                        folder.File("tab.csv")})
                .status,
            0);
  EXPECT_EQ(testing::ReadBytes(folder.File("tab.csv")), "A\tHOSSZUNEV\tM\n1.5\t2\tx\n\t-0.25\t\n");
}

// What a .sta cannot hold is refused whole, naming it: nothing is cut or lost, nothing written.
struct StaRefusal {
  const char* label;
  std::string csv;
  std::string reason;
  // Names the case in test output.
  friend void PrintTo(const StaRefusal& c, std::ostream* os) { *os << c.label; }
};

class ConvertToStaTest : public ::testing::TestWithParam<StaRefusal> {};

TEST_P(ConvertToStaTest, RefusesWithStatus2AndWritesNothing) {
  TempFolder folder;
  testing::WriteBytes(folder.File("in.csv"), GetParam().csv);
  const CommandRun run = RunCommand({"convert", folder.File("in.csv"), folder.File("out.sta")});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr(GetParam().reason));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.sta")));
}

// In the first table the empty Megj of row 1 is no obstacle; the word in row 2 is, and the message
// counts cases from 1 without the header. In the second the expected list ends with a full stop
// after two names, so X3 is not among them.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertToStaTest,
    ::testing::Values(StaRefusal{"TextCell", "A,Megj\n1,\n2,második\n",
                                 "2. esetének 2. változójában („Megj”) szöveg áll: „második”"},
                      StaRefusal{"NamesThatWouldBecomeOne",
                                 "Hőmérséklet_reggel,Hőmérséklet_este,X3\n1,2,3\n",
                                 "„Hőmérséklet_reggel”, „Hőmérséklet_este”."}),
    [](const auto& info) { return std::string(info.param.label); });

// A .sta file under another program's extension would only pass for that program's file; a
// .txt is read, but tools mean different formats by the name.
TEST(ConvertCommandTest, RefusesAnOutputNamedForAFormatItDoesNotWrite) {
  TempFolder folder;
  testing::WriteContents(folder.File("a.csv"), kResults);
  for (const char* name : {"out.ods", "out.xls", "out.json", "out.txt"}) {
    ExpectRefusal(RunCommand({"convert", folder.File("a.csv"), folder.File(name)}),
                  "új fájl ezekben a formátumokban készülhet: .sta, .csv, .xlsx, .sav vagy .dta");
    EXPECT_FALSE(std::filesystem::exists(folder.File(name))) << name;
  }
}

TEST(ConvertCommandTest, ReplacesAnExistingOutput) {
  TempFolder folder;
  testing::WriteContents(folder.File("a.sta"), kResults);
  // The old table has one column and one row against four and three, so anything left of it would
  // break the comparison.
  testing::WriteBytes(folder.File("b.csv"), "OLD\n1\n");
  ASSERT_EQ(RunCommand({"convert", folder.File("a.sta"), folder.File("b.csv")}).status, 0);
  EXPECT_EQ(testing::ReadContents(folder.File("b.csv")), kResults);
}

TEST(ConvertCommandTest, RefusesWithAReasonAndLeavesTheOutputAlone) {
  TempFolder folder;
  testing::WriteContents(folder.File("a.sta"), kResults);
  // The header sets two columns and counts as row 1, so the short line is row 2 in the message.
  testing::WriteBytes(folder.File("bad.csv"), "A,B\n1\n");
  testing::WriteBytes(folder.File("out.csv"), "KEEP\n1\n");
  ExpectRefusal(RunCommand({"convert", folder.File("missing.sta"), folder.File("out.csv")}),
                "nem létezik");
  ExpectRefusal(RunCommand({"convert", folder.File("bad.csv"), folder.File("out.csv")}),
                "2. sorában 1 érték áll 2 helyett");
  ExpectRefusal(RunCommand({"convert", folder.File("a.sta"), folder.File("a.sta")}),
                "ugyanaz a fájl");
  // The input is good and the output's folder is what is missing, so the status is 1, while a
  // missing input gives 2.
  ExpectRefusal(RunCommand({"convert", folder.File("a.sta"), folder.File("no/such/folder.csv")}),
                "nem létezik", kExitFailure);
  ExpectRefusal(RunCommand({"convert", folder.File("a.sta")}), "Két fájl nevét");
  EXPECT_EQ(testing::ReadBytes(folder.File("out.csv")), "KEEP\n1\n");
}

TEST(DataFileCommandsTest, ALockedFileOrAFailedWriteEndsWithStatus1) {
  TempFolder folder;
  testing::WriteContents(folder.File("a.sta"), kResults);
  // The open handle keeps the file locked while both commands try to read it; without it the
  // refusals below could not come.
  const StaHandle held = StaOpenFile(folder.File("a.sta").c_str());
  ASSERT_NE(held, 0);
  ExpectRefusal(RunCommand({"show", folder.File("a.sta")}), "megnyitotta", kExitFailure);
  ExpectRefusal(RunCommand({"convert", folder.File("a.sta"), folder.File("b.csv")}), "megnyitotta",
                kExitFailure);
  // The lock has to go before the second half, or convert would stop at its input again and never
  // get to the failing write.
  StaCloseFile(held);

  // Set up only after the input has been written, so that the disk-full error meets the command's
  // own file work. As the later local, failing is destroyed before the io it refers to.
  testing::ScriptedIo io;
  io.FailAt(1, ENOSPC);
  datafile::ScopedFileIo failing(io);
  ExpectRefusal(RunCommand({"convert", folder.File("a.sta"), folder.File("b.csv")}), "megtelt",
                kExitFailure);
}

// A spreadsheet that has the file open writes its own table back when the user saves there.
TEST(DataFileCommandsTest, AFileOpenInASpreadsheetIsLeftAloneWithStatus1) {
  TempFolder folder;
  const std::string design = folder.File("terv.csv");
  const std::string table = "x1;x2;x3\n13;250;42\n";
  testing::WriteBytes(design, table);
  // LibreOffice marks a file it has open with .~lock.NAME# beside it, whose first field is the
  // user's name; the refusal has to pass that name on.
  testing::WriteBytes(folder.File(".~lock.terv.csv#"), "Kiss Anna,kissa,gep12,15.12.2026,x;");
  const CommandRun series = RunCommand({"series", design});
  ExpectRefusal(series, "LibreOffice", kExitFailure);
  EXPECT_THAT(series.err, HasSubstr("Kiss Anna"));
  EXPECT_EQ(testing::ReadBytes(design), table);

  testing::WriteContents(folder.File("a.sta"), kResults);
  const std::string output = folder.File("b.csv");
  testing::WriteBytes(output, table);
  // Excel's mark is ~$ before the file name. The escape ends at the k, which is no hexadecimal
  // digit, so the content is the byte 5 and five letters. This time the open file is the output,
  // not the input.
  testing::WriteBytes(folder.File("~$b.csv"), "\x05kissa");
  ExpectRefusal(RunCommand({"convert", folder.File("a.sta"), output}), "Excel", kExitFailure);
  EXPECT_EQ(testing::ReadBytes(output), table);
}

TEST(ShowCommandTest, PrintsAnAlignedTable) {
  TempFolder folder;
  testing::WriteContents(folder.File("a.sta"), kResults);
  const CommandRun run = RunCommand({"show", folder.File("a.sta")});
  EXPECT_EQ(run.status, 0) << run.err;
  // Columns are right-aligned, two spaces apart and as wide as their widest entry: the last one is
  // 19 wide for 0.30000000000000004, so EREDMENY gets 11 spaces besides the gap.
  EXPECT_EQ(run.out,
            "Eset   X1   X2  X3             EREDMENY\n"
            "   1  120  350  50             765.4834\n"
            "   2   13       42  0.30000000000000004\n"
            "   3                            -1e-300\n");
  EXPECT_EQ(run.err, "");
}

TEST(ShowCommandTest, AccentedNamesLineUpAndEmptyFilesShowTheirNames) {
  TempFolder folder;
  testing::WriteBytes(folder.File("a.csv"), "HŐFOK,Ű\n1.25,\n");
  // Ő takes two bytes in UTF-8 but one place on screen; a width counted in bytes would move 1.25
  // one place to the right. The blank at the end of the row leaves no trailing spaces.
  EXPECT_EQ(RunCommand({"show", folder.File("a.csv")}).out,
            "Eset  HŐFOK  Ű\n"
            "   1   1.25\n");
  testing::WriteBytes(folder.File("empty.csv"), "A,B\n");
  EXPECT_EQ(RunCommand({"show", folder.File("empty.csv")}).out, "Eset  A  B\n");
}

TEST(ShowCommandTest, PrintsWholeNamesAndEveryDigitThatTheValueNeeds) {
  TempFolder folder;
  testing::WriteBytes(folder.File("a.csv"),
                      "Hőmérséklet_reggel,X\n0.1234567890123456,1e21\n123456789012345678,-0\n");
  // 123456789012345678 is above 2^53, and the double nearest to it prints as 123456789012345680,
  // the shortest digits that read back the same. The -0 keeps its sign.
  EXPECT_EQ(RunCommand({"show", folder.File("a.csv")}).out,
            "Eset  Hőmérséklet_reggel      X\n"
            "   1  0.1234567890123456  1e+21\n"
            "   2  123456789012345680     -0\n");
}

TEST(ShowCommandTest, RefusesWithAReason) {
  TempFolder folder;
  testing::WriteBytes(folder.File("foreign.sta"), "not a data file");
  ExpectRefusal(RunCommand({"show", folder.File("foreign.sta")}), "nem a program adatfájlja");
  ExpectRefusal(RunCommand({"show"}), "Egy adatfájl nevét");
}

}  // namespace
}  // namespace meresszim
