// A .csv file written back by the library: only what changed is different, every other field keeps
// the text it was read with, in the file's own dialect; new files take the dialect of the user's
// number settings; leftovers of interrupted writes are cleared.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// A file as written by a tool, and the same file after a new last variable has been added, named
// "EREDMENY" and given 0.5 and 1.25 in cases 1 and 2.
struct AddedColumn {
  const char* name;
  // Both texts are compared byte for byte, so line ends, quotes and encoding count as much as the
  // values.
  std::string before;
  std::string after;
  // Names the case in test output.
  friend void PrintTo(const AddedColumn& c, std::ostream* os) { *os << c.name; }
};

class AddedColumnTest : public ::testing::TestWithParam<AddedColumn> {};

TEST_P(AddedColumnTest, ChangesOnlyTheNewColumn) {
  TempFolder folder;
  const std::string path = folder.File("design.csv");
  WriteBytes(path, GetParam().before);
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  // Taken before the insertion: the new variable goes behind number `vars`, so with X1 and X2 in
  // the file it becomes number 3.
  const std::int16_t vars = StaGetNVars(file);
  StaAddVars(file, vars, 1);
  StaSetVarName(file, static_cast<std::int16_t>(vars + 1), "EREDMENY");
  StaSetData(file, static_cast<std::int16_t>(vars + 1), 1, 0.5);
  StaSetData(file, static_cast<std::int16_t>(vars + 1), 2, 1.25);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(ReadBytes(path), GetParam().after);
}

// The new fields copy the file's habits. With ';' and 12,50 in the file, 0.5 is written as 0,5;
// with every field quoted it is quoted too; with ',' as both separator and decimal mark it must be
// quoted, as "0,5", or it would split in two. Each row keeps its own line end, and a last row
// without one stays without.
INSTANTIATE_TEST_SUITE_P(
    Dialects, AddedColumnTest,
    ::testing::Values(
        AddedColumn{"CommaDot", "X1,X2\n12.50,1.0E2\n3,4\n",
                    "X1,X2,EREDMENY\n12.50,1.0E2,0.5\n3,4,1.25\n"},
        AddedColumn{"SemicolonCommaCrlf", "X1;X2\r\n12,50;300,25\r\n1;2\r\n",
                    "X1;X2;EREDMENY\r\n12,50;300,25;0,5\r\n1;2;1,25\r\n"},
        AddedColumn{"SemicolonDot", "X1;X2\n12.5;3\n1;2\n",
                    "X1;X2;EREDMENY\n12.5;3;0.5\n1;2;1.25\n"},
        AddedColumn{"TabComma", "X1\tX2\r\n1,5\t2\r\n1\t2",
                    "X1\tX2\tEREDMENY\r\n1,5\t2\t0,5\r\n1\t2\t1,25"},
        AddedColumn{"Windows1250WithoutFinalLineEnd",
                    "H\xF5"
                    "fok;Nyom\xE1s\r\n1;2\r\n3;4",
                    "H\xF5"
                    "fok;Nyom\xE1s;EREDMENY\r\n1;2;0,5\r\n3;4;1,25"},
        AddedColumn{"ByteOrderMark", "\xEF\xBB\xBFH\xC5\x91m\xC3\xA9rs\xC3\xA9klet;X\n1;2\n3;4\n",
                    "\xEF\xBB\xBFH\xC5\x91m\xC3\xA9rs\xC3\xA9klet;X;EREDMENY\n1;2;0,5\n3;4;1,25\n"},
        AddedColumn{"EverythingQuoted", "\"X1\",\"X2\"\n\"1.5\",\"2\"\n\"3\",\"4\"\n",
                    "\"X1\",\"X2\",\"EREDMENY\"\n\"1.5\",\"2\",\"0.5\"\n\"3\",\"4\",\"1.25\"\n"},
        AddedColumn{
            "TextColumnsAndQuotes",
            "Futás;X1;Minta;Megj\n1;12,5;-+0;\"a; \"\"b\"\"\nc\"\n2;3;++-;\n",
            "Futás;X1;Minta;Megj;EREDMENY\n1;12,5;-+0;\"a; \"\"b\"\"\nc\";0,5\n2;3;++-;;1,25\n"},
        AddedColumn{"MixedLineEndsKept", "A,B\r\n1,2\n3,4\r\n",
                    "A,B,EREDMENY\r\n1,2,0.5\n3,4,1.25\r\n"},
        AddedColumn{"CrLineEnds", "X1;X2\r12,5;3\r1;2\r", "X1;X2;EREDMENY\r12,5;3;0,5\r1;2;1,25\r"},
        AddedColumn{"CrLineEndsWithoutAFinalOne", "X1,X2\r1.5,\"a\rb\"\r3,4",
                    "X1,X2,EREDMENY\r1.5,\"a\rb\",0.5\r3,4,1.25"},
        AddedColumn{"CommaWithQuotedDecimalCommas", "X1,X2,X3\n\"12,5\",250,\"40,25\"\n1,2,3\n",
                    "X1,X2,X3,EREDMENY\n\"12,5\",250,\"40,25\",\"0,5\"\n1,2,3,\"1,25\"\n"},
        AddedColumn{"RowsWithoutAValueBehindTheLastCaseStayAsTheyWere",
                    "X1;X2\n1;2\n3;4\n\"\";\"\"\n;;;\n\n;",
                    "X1;X2;EREDMENY\n1;2;0,5\n3;4;1,25\n\"\";\"\"\n;;;\n\n;"},
        AddedColumn{"OneColumnDecimalComma", "X\n1,5\n2\n", "X;EREDMENY\n1,5;0,5\n2;1,25\n"},
        AddedColumn{"OneColumnTextWithTheNewSeparator", "X\na,b\n2\n",
                    "X,EREDMENY\n\"a,b\",0.5\n2,1.25\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A .csv file with the given bytes, open.
class CsvRewriteTest : public ::testing::Test {
 protected:
  // Writes the bytes and opens the file in one step; the caller must close the handle, since the
  // changes tested here are complete on disk only after that.
  StaHandle Open(const std::string& bytes) {
    WriteBytes(path_, bytes);
    const StaHandle file = StaOpenFile(path_.c_str());
    EXPECT_NE(file, 0) << StaLastError();
    return file;
  }
  std::string Bytes() const { return ReadBytes(path_); }
  // Gives a path in the same folder and creates nothing.
  std::string Sibling(const char* name) const { return folder_.File(name); }

 private:
  // Must be declared before `path_`, whose initial value is made from it; members are initialized
  // in the order of declaration.
  TempFolder folder_;
  std::string path_ = folder_.File("data.csv");
};

TEST_F(CsvRewriteTest, ChangedCellsAndNamesAloneAreWrittenAnew) {
  const StaHandle file = Open("Hosszú név;B;C\r\n1,50;x;2,0\r\n3,0;;4\r\n");
  // The variable comes first and the case second, both counted from 1, so this is column C of the
  // first row.
  StaSetData(file, 3, 1, 2.5);
  StaSetVarName(file, 2, "Bé");
  // The two numbers are the first and the last case to delete, so only the row beginning with 3,0
  // goes.
  StaDeleteCases(file, 2, 2);
  // Inserted behind case 1, the new case takes number 2, which the deleted one had.
  StaAddCases(file, 1, 1);
  StaSetData(file, 1, 2, -0.125);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  // 1,50 keeps its closing zero because nobody set that cell, while 2,0 has become 2,5. The cells
  // of the new case that were not set are empty.
  EXPECT_EQ(Bytes(), "Hosszú név;Bé;C\r\n1,50;x;2,5\r\n-0,125;;\r\n");
}

TEST_F(CsvRewriteTest, VariableAddedInFrontKeepsTheOtherFields) {
  const StaHandle file = Open("A,B\n1.0,x\n");
  // Position 0 puts the variable before the first one, so it becomes number 1 and A and B move to
  // 2 and 3. Having been given no name, it is written as VAR1.
  StaAddVars(file, 0, 1);
  StaSetData(file, 1, 1, 7);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(Bytes(), "VAR1,A,B\n7,1.0,x\n");
}

TEST_F(CsvRewriteTest, NameWithoutAWindows1250CharacterIsRefusedAndTheFileKept) {
  // The byte E9 followed by a plain letter is not valid UTF-8, so the file is read as
  // Windows-1250, where it stands for é.
  const std::string before = "N\xE9v;X\n1;2\n";
  const StaHandle file = Open(before);
  // The euro sign exists in Windows-1250, the arrow does not, so one character is enough to refuse
  // the whole name.
  StaSetVarName(file, 1, "€→");
  EXPECT_NE(StaCloseFile(file), 0);
  EXPECT_THAT(StaLastError(), HasSubstr("Windows-1250"));
  EXPECT_EQ(Bytes(), before);
}

TEST_F(CsvRewriteTest, LoggingAppendsRowsInTheFilesDialect) {
  // The last row has no line end, so one must be written before the first logged row, or the two
  // would run together.
  const StaHandle file = Open("X1;EREDMENY\r\n1,5;2");
  StaAddCases(file, 1, 1);
  StaSetData(file, 1, 2, 2.25);
  StaSetData(file, 2, 2, 10);
  StaAddCases(file, 2, 1);
  // Read while the file is still open: once a further case has been added, the finished row
  // 2,25;10 is on disk, but the blank case 3 is not. It appears as a lone ';' after the close.
  EXPECT_EQ(Bytes(), "X1;EREDMENY\r\n1,5;2\r\n2,25;10");
  StaCloseFile(file);
  EXPECT_EQ(Bytes(), "X1;EREDMENY\r\n1,5;2\r\n2,25;10\r\n;");
}

TEST_F(CsvRewriteTest, LoggingPutsNewCasesBeforeTheRowsWithoutAValueAtTheEnd) {
  const StaHandle file = Open("X1;EREDMENY\n1,5;2\n;\n\"\";\n");
  // The two rows at the end hold no value, one of them only an empty quoted field, so they are not
  // cases, and the next case goes behind case 1.
  ASSERT_EQ(StaGetNCases(file), 1);
  StaAddCases(file, 1, 1);
  StaSetData(file, 1, 2, 2.25);
  StaSetData(file, 2, 2, 10);
  StaAddCases(file, 2, 1);
  EXPECT_EQ(Bytes(), "X1;EREDMENY\n1,5;2\n2,25;10\n;\n\"\";\n");
  // Takes away the blank case that was added last, so the close has nothing more to write and the
  // bytes stay as they were during logging.
  StaDeleteCases(file, 3, 3);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(Bytes(), "X1;EREDMENY\n1,5;2\n2,25;10\n;\n\"\";\n");
}

// "B,C" is one name of a ';' file; with decimal commas in every row behind it, ',' would split
// the header and the rows into two fields each as well, and the file would read as neither.
TEST_F(CsvRewriteTest, ARewriteThatAnotherSeparatorWouldSplitAsWellIsRefused) {
  const std::string before = "A;B,C\n1;2\n3;4\n";
  const StaHandle file = Open(before);
  StaAddVars(file, 2, 1);
  StaSetVarName(file, 3, "EREDMENY");
  // With 0,5 and 1,25 in the new column, splitting the header at ',' gives A;B and C;EREDMENY, and
  // the rows give 1;2;0 and 5, then 3;4;1 and 25: two fields everywhere, just as consistent as the
  // three that ';' gives.
  StaSetData(file, 3, 1, 0.5);
  StaSetData(file, 3, 2, 1.25);
  EXPECT_NE(StaCloseFile(file), 0);
  // The refusal counts as a bad argument and not as a failed write, and it comes before the file
  // is touched.
  EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument);
  EXPECT_THAT(StaLastError(), HasSubstr("más elválasztó is tagolhatná"));
  EXPECT_EQ(Bytes(), before);
}

TEST_F(CsvRewriteTest, TextCellsReadAsBlankAndGiveTheirText) {
  const StaHandle file = Open("A;Megj\n1;\"Hő, \"\"jó\"\"\"\n2;\n");
  double value = 0;
  StaGetData(file, 2, 1, &value);
  EXPECT_TRUE(StaIsMissing(value));
  // The text comes back without its outer quotes and with doubled quotes made single.
  EXPECT_EQ(StaGetText(file, 2, 1), "Hő, \"jó\"");
  // An empty cell has no text, which is told apart from an empty string; a number, as in the next
  // check, has none either.
  EXPECT_EQ(StaGetText(file, 2, 2), std::nullopt);
  EXPECT_EQ(StaGetText(file, 1, 1), std::nullopt);
  // Setting a number replaces the cell's text, so the close writes a plain 3 and drops the quotes.
  StaSetData(file, 2, 1, 3);
  EXPECT_EQ(StaGetText(file, 2, 1), std::nullopt);
  StaCloseFile(file);
  EXPECT_EQ(Bytes(), "A;Megj\n1;3\n2;\n");
}

TEST_F(CsvRewriteTest, StaRefusesNamesItCannotHoldWholeAndListsThem) {
  // ABCDEFGHI with nine letters fits and ABCDEFGHIJ with ten does not. Cut to nine, the latter
  // would equal the former, and the two long names would equal each other, so shortening them
  // would lose the difference.
  const StaHandle file =
      Open("Hőmérséklet_reggel,Hőmérséklet_este,Hőmérs,ABCDEFGHI,ABCDEFGHIJ\n1,2,3,4,5\n");
  const std::string sta = Sibling("data.sta");
  EXPECT_NE(StaSaveFileAs(file, sta.c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument);
  // The three names must follow one another directly up to the full stop, so a name that fits,
  // such as „Hőmérs”, may not be listed among them.
  EXPECT_THAT(StaLastError(),
              ::testing::HasSubstr("„Hőmérséklet_reggel”, „Hőmérséklet_este”, „ABCDEFGHIJ”."));
  StaCloseFile(file);
  EXPECT_FALSE(std::filesystem::exists(sta));
}

// A file of one column gets a separator when a variable is added: every field read keeps its
// reading, a number with either decimal mark stays that number and a text stays that text.
TEST(OneColumnRewriteTest, EveryFieldReadsAsBefore) {
  TempFolder folder;
  const std::string path = folder.File("design.csv");
  // The first two files hold the same numbers in another order, so the outcome may not hang on
  // which decimal mark is met first. The third adds texts with ',' and ';' in them, which need
  // quotes if that character becomes the separator.
  for (const std::string& before :
       {std::string("X1\n-3.25\n2,5\n1\n"), std::string("X1\n2,5\n-3.25\n1\n"),
        std::string("X1\r\n1.5\r\na,b\r\n\"c;d\"\r\n7,25\r\n")}) {
    WriteBytes(path, before);
    // Read before the change, so the expected contents are the library's own first reading of the
    // file plus the new column.
    testing::Contents expected = testing::ReadContents(path);
    StaHandle file = StaOpenFile(path.c_str());
    ASSERT_NE(file, 0) << StaLastError();
    std::vector<std::optional<std::string>> texts;
    for (std::int32_t caseNo = 1; caseNo <= StaGetNCases(file); ++caseNo) {
      texts.push_back(StaGetText(file, 1, caseNo));
    }
    StaAddVars(file, 1, 1);
    StaSetVarName(file, 2, "EREDMENY");
    StaSetData(file, 2, 1, 0.5);
    ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
    expected.names.push_back("EREDMENY");
    // Every case gets a blank in the new column, then the first one gets the single value that was
    // set.
    for (std::vector<double>& values : expected.cases) values.push_back(testing::kBlank);
    expected.cases.front().back() = 0.5;
    EXPECT_EQ(testing::ReadContents(path), expected) << before << ReadBytes(path);
    // Opened again, so the texts compared are those parsed from the rewritten file, not the ones
    // held since the first open.
    file = StaOpenFile(path.c_str());
    for (std::int32_t caseNo = 1; caseNo <= StaGetNCases(file); ++caseNo) {
      EXPECT_EQ(StaGetText(file, 1, caseNo), texts[caseNo - 1]) << before << caseNo;
    }
    StaCloseFile(file);
  }
}

struct NewFileDialect {
  const char* name;
  StaCsvDialect dialect;
  std::string text;
  // Names the case in test output.
  friend void PrintTo(const NewFileDialect& c, std::ostream* os) { *os << c.name; }
};

class NewFileDialectTest : public ::testing::TestWithParam<NewFileDialect> {
 protected:
  // The dialect is set without a file handle and outlives the test, so it is put back; otherwise
  // files created by later tests would take it.
  void TearDown() override { StaSetNewCsvDialect({}); }
};

TEST_P(NewFileDialectTest, FollowsTheNumberSettings) {
  TempFolder folder;
  const std::string path = folder.File("result.csv");
  // The dialect has to be in force before the new file is created.
  StaSetNewCsvDialect(GetParam().dialect);
  const StaHandle file = StaCreateFile(2, 1, path.c_str());
  StaSetVarName(file, 2, "EREDMENY");
  StaSetData(file, 1, 1, 1.5);
  StaSetData(file, 2, 1, -2);
  // The added case gets no value, so its row is just the separator: ';' in one dialect and ',' in
  // the other.
  StaAddCases(file, 1, 1);
  StaCloseFile(file);
  EXPECT_EQ(ReadBytes(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, NewFileDialectTest,
    ::testing::Values(NewFileDialect{"DecimalComma", {';', ','}, "VAR1;EREDMENY\n1,5;-2\n;\n"},
                      NewFileDialect{"DecimalDot", {',', '.'}, "VAR1,EREDMENY\n1.5,-2\n,\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of whole numbers shows no decimal mark; the results added to it take the one that its
// separator goes with, and a tab, which goes with either, takes the number settings' one.
struct WholeNumbers {
  const char* name;
  // The decimal mark of the user's settings, which may disagree with what the file's own separator
  // implies.
  char settingsMark;
  std::string before;
  std::string after;
  // Names the case in test output.
  friend void PrintTo(const WholeNumbers& c, std::ostream* os) { *os << c.name; }
};

class WholeNumbersTest : public ::testing::TestWithParam<WholeNumbers> {
 protected:
  void TearDown() override { StaSetNewCsvDialect({}); }
};

TEST_P(WholeNumbersTest, ResultsTakeTheDecimalMarkOfTheDialect) {
  TempFolder folder;
  const std::string path = folder.File("design.csv");
  WriteBytes(path, GetParam().before);
  StaSetNewCsvDialect(StaSettingsCsvDialect(GetParam().settingsMark));
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  StaAddVars(file, 2, 1);
  StaSetVarName(file, 3, "EREDMENY");
  StaSetData(file, 3, 1, 0.5);
  StaSetData(file, 3, 2, -1.25);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(ReadBytes(path), GetParam().after);
}

// The file comes before the settings. Under a '.' setting, a ';' file still gets 0,5, and under a
// ',' setting, a ',' file still gets 0.5. A tab file of whole numbers follows the setting, but a
// single 1.5 in it is enough to settle on the dot.
INSTANTIATE_TEST_SUITE_P(
    Separators, WholeNumbersTest,
    ::testing::Values(WholeNumbers{"TabUnderDecimalComma", ',', "x1\tx2\r\n-1\t1\r\n1\t-1\r\n",
                                   "x1\tx2\tEREDMENY\r\n-1\t1\t0,5\r\n1\t-1\t-1,25\r\n"},
                      WholeNumbers{"TabUnderDecimalDot", '.', "x1\tx2\n-1\t1\n1\t-1\n",
                                   "x1\tx2\tEREDMENY\n-1\t1\t0.5\n1\t-1\t-1.25\n"},
                      WholeNumbers{"SemicolonUnderDecimalDot", '.', "x1;x2\n-1;1\n1;-1\n",
                                   "x1;x2;EREDMENY\n-1;1;0,5\n1;-1;-1,25\n"},
                      WholeNumbers{"CommaUnderDecimalComma", ',', "x1,x2\n-1,1\n1,-1\n",
                                   "x1,x2,EREDMENY\n-1,1,0.5\n1,-1,-1.25\n"},
                      WholeNumbers{"TabWithADotUnderDecimalComma", ',', "x1\tx2\n-1\t1.5\n1\t-1\n",
                                   "x1\tx2\tEREDMENY\n-1\t1.5\t0.5\n1\t-1\t-1.25\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeftoverTest, OpeningRemovesThoseOfEndedProcessesOnly) {
  TempFolder folder;
  const std::string path = folder.File("data.csv");
  WriteBytes(path, "A\n1\n");
  const pid_t ended = fork();
  // _exit ends the child at once, without flushing buffers or running exit handlers copied from
  // the test process.
  if (ended == 0) _exit(0);
  // Until it is waited for, an ended child still holds its process id, so it could pass for a
  // running one.
  waitpid(ended, nullptr, 0);
  // A temporary file's name carries the data file's name, the id of the process that wrote it and
  // a number. By that id the open can tell a leftover from a write still going on.
  const std::string gone = ".data.csv." + std::to_string(ended) + ".0.tmp";
  const std::string running = ".data.csv." + std::to_string(getpid()) + ".3.tmp";
  // From an ended process too, but belonging to another data file, so opening data.csv must leave
  // it alone.
  const std::string other = ".other.csv." + std::to_string(ended) + ".0.tmp";
  for (const std::string& name : {gone, running, other}) WriteBytes(folder.File(name), "x");
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  StaCloseFile(file);
  EXPECT_THAT(folder.Entries(), ::testing::UnorderedElementsAre(running, other, "data.csv"));
}

}  // namespace
}  // namespace meresszim
