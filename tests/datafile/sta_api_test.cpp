// The twelve operations, and closing without saving, as the window and the series run use them, in
// both formats.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::Contents;
using ::testing::HasSubstr;
using testing::kBlank;
using testing::ReadContents;
using testing::TempFolder;

// Runs each test once per extension that EveryExtension lists. The parameter keeps its leading
// dot, and the folder belongs to one test, so files left by one cannot reach another.
class StaApiTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Joins stem and extension directly, as "data" and ".csv" give "data.csv". Calls with the same
  // stem name the same file, which lets a test close it and read it back.
  std::string Path(const std::string& stem = "data") const {
    return folder_.File(stem + GetParam());
  }

  TempFolder folder_;
};

INSTANTIATE_TEST_SUITE_P(EachFormat, StaApiTest, ::testing::ValuesIn(testing::EveryExtension()),
                         testing::ExtensionName);

// Logs one measurement the way "Számol" does: fill the blank last case, add a blank case.
void LogMeasurement(StaHandle file, const std::vector<double>& values) {
  // Cases count from 1, so the count is also the number of the last case. The caller must have
  // left that case blank, because its values are overwritten here.
  const std::int32_t last = StaGetNCases(file);
  for (std::size_t var = 1; var <= values.size(); ++var) {
    ASSERT_EQ(StaSetData(file, static_cast<std::int16_t>(var), last, values[var - 1]), 0);
  }
  // Inserting behind `last` restores the rule that the next call relies on: one blank case at the
  // end. A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(StaAddCases(file, last, 1), 0) << StaLastError();
}

// Starts with the one blank case that LogMeasurement fills first. The checks are EXPECTs because
// ASSERT needs a function that returns void. The caller owns the handle and ends with
// CloseResultFile.
StaHandle CreateResultFile(const std::string& path) {
  const StaHandle file = StaCreateFile(4, 1, path.c_str());
  EXPECT_NE(file, 0) << StaLastError();
  for (std::int16_t var = 1; var <= 3; ++var) {
    std::string name = "X";
    name += std::to_string(var);
    EXPECT_EQ(StaSetVarName(file, var, name.c_str()), 0);
  }
  EXPECT_EQ(StaSetVarName(file, 4, "EREDMENY"), 0);
  return file;
}

// Removes the blank case kept for the next measurement, so that it does not reach the file. After
// two measurements there are 3 cases, and deleting 3 to 3 leaves 2; with none logged, no case is
// left.
void CloseResultFile(StaHandle file) {
  const std::int32_t last = StaGetNCases(file);
  ASSERT_EQ(StaDeleteCases(file, last, last), 0);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
}

TEST_P(StaApiTest, NewFileHasDefaultNamesAndBlankCases) {
  const StaHandle file = StaCreateFile(2, 3, Path().c_str());
  ASSERT_NE(file, 0) << StaLastError();
  const Contents created{{"VAR1", "VAR2"}, {{kBlank, kBlank}, {kBlank, kBlank}, {kBlank, kBlank}}};
  EXPECT_EQ(ReadContents(file), created);
  // Starts as a real number, so the check below passes only if the call stores the missing value.
  double value = 0;
  ASSERT_EQ(StaGetData(file, 2, 3, &value), 0);
  EXPECT_TRUE(StaIsMissing(value));
  ASSERT_EQ(StaCloseFile(file), 0);
  EXPECT_EQ(ReadContents(Path()), testing::AsReadFrom(created, GetParam()))
      << "trailing blank cases are kept where the format can tell them";
}

TEST_P(StaApiTest, ResultFileHoldsTheLoggedMeasurements) {
  const StaHandle file = CreateResultFile(Path());
  LogMeasurement(file, {120, 350, 50, 765.4834});
  LogMeasurement(file, {13, 250, 42, -0.5});
  // One blank case from the creation, plus one added by each of the two measurements.
  EXPECT_EQ(StaGetNCases(file), 3);
  const Contents open = ReadContents(file);
  EXPECT_TRUE(std::isnan(open.cases[2][3])) << "the last case is blank";
  CloseResultFile(file);
  EXPECT_EQ(ReadContents(Path()), (Contents{{"X1", "X2", "X3", "EREDMENY"},
                                            {{120, 350, 50, 765.4834}, {13, 250, 42, -0.5}}}));
}

TEST_P(StaApiTest, ResultFileClosedAtOnceHasNamesAndNoCases) {
  CloseResultFile(CreateResultFile(Path()));
  EXPECT_EQ(ReadContents(Path()), (Contents{{"X1", "X2", "X3", "EREDMENY"}, {}}));
}

TEST_P(StaApiTest, SeriesRunAppendsTheResultVariable) {
  testing::WriteContents(Path(), {{"A", "B"}, {{1, 2}, {3, 4}, {5, kBlank}}});
  const StaHandle file = StaOpenFile(Path().c_str());
  ASSERT_NE(file, 0) << StaLastError();
  // The second argument is the variable to insert behind: with 2 variables, the new one becomes
  // number 3, and the blank in B must stay a blank.
  ASSERT_EQ(StaAddVars(file, StaGetNVars(file), 1), 0);
  ASSERT_EQ(StaSetVarName(file, 3, "EREDMENY"), 0);
  for (std::int32_t caseNo = 1; caseNo <= 3; ++caseNo)
    ASSERT_EQ(StaSetData(file, 3, caseNo, caseNo * 10.0), 0);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(ReadContents(Path()),
            (Contents{{"A", "B", "EREDMENY"}, {{1, 2, 10}, {3, 4, 20}, {5, kBlank, 30}}}));
}

TEST_P(StaApiTest, VariablesAndCasesGoInWhereAsked) {
  testing::WriteContents(Path(), {{"A", "B"}, {{1, 2}, {3, 4}}});
  const StaHandle file = StaOpenFile(Path().c_str());
  // Position 0 puts the new variable before A, and its default name follows its place: VAR1.
  ASSERT_EQ(StaAddVars(file, 0, 1), 0);
  // Two blank cases go in behind case 1, which moves {3, 4} from case 2 to case 4. The next call
  // deletes it there, leaving {1, 2} and the two blanks.
  ASSERT_EQ(StaAddCases(file, 1, 2), 0);
  ASSERT_EQ(StaDeleteCases(file, 4, 4), 0);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(
      ReadContents(Path()),
      testing::AsReadFrom({{"VAR1", "A", "B"},
                           {{kBlank, 1, 2}, {kBlank, kBlank, kBlank}, {kBlank, kBlank, kBlank}}},
                          GetParam()));
}

TEST_P(StaApiTest, NamesOfEightAreKeptAndLongerOnesRefused) {
  const StaHandle file = StaCreateFile(1, 0, Path().c_str());
  ASSERT_EQ(StaSetVarName(file, 1, "ABCDEFGH"), 0);
  EXPECT_NE(StaSetVarName(file, 1, "ABCDEFGHI"), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument);
  char name[10];
  // Filled with x so that the comparison below holds only if the call writes the closing NUL
  // itself: 8 characters and the NUL take 9 of the 10 bytes. It also shows that the refused name
  // did not replace the first.
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(StaGetVarName(file, 1, name), 0);
  EXPECT_STREQ(name, "ABCDEFGH");
  StaCloseFile(file);
}

TEST_P(StaApiTest, BlankAndSpecialValuesKeepTheirMeaning) {
  const StaHandle file = StaCreateFile(1, 4, Path().c_str());
  ASSERT_EQ(StaSetData(file, 1, 1, StaMissingValue()), 0);
  ASSERT_EQ(StaSetData(file, 1, 2, -0.0), 0);
  // The smallest positive double; the sum below is 0.30000000000000004, which needs 17 significant
  // digits. A format that rounds its numbers would lose either.
  ASSERT_EQ(StaSetData(file, 1, 3, 5e-324), 0);
  ASSERT_EQ(StaSetData(file, 1, 4, 0.1 + 0.2), 0);
  // Aimed at the cell just set, so the final comparison also shows that a refused value leaves the
  // old one in place.
  EXPECT_NE(StaSetData(file, 1, 4, INFINITY), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument);
  ASSERT_EQ(StaCloseFile(file), 0);
  EXPECT_EQ(ReadContents(Path()), (Contents{{"VAR1"}, {{kBlank}, {-0.0}, {5e-324}, {0.1 + 0.2}}}));
}

TEST_P(StaApiTest, ChangesStayInMemoryUntilClose) {
  testing::WriteContents(Path(), {{"A"}, {{1}}});
  const std::string before = testing::ReadBytes(Path());
  const StaHandle file = StaOpenFile(Path().c_str());
  ASSERT_EQ(StaAddVars(file, 1, 1), 0);
  ASSERT_EQ(StaSetData(file, 2, 1, 7), 0);
  ASSERT_EQ(StaSetVarName(file, 1, "B"), 0);
  // Compared as bytes, so even a rewrite with the same contents in another form would be noticed.
  EXPECT_EQ(testing::ReadBytes(Path()), before);
  ASSERT_EQ(StaCloseFile(file), 0);
  EXPECT_EQ(ReadContents(Path()), (Contents{{"B", "VAR2"}, {{1, 7}}}));
}

TEST_P(StaApiTest, ClosingWithoutSavingDropsWhatWasNotWrittenAndKeepsWhatWas) {
  testing::WriteContents(Path(), {{"A", "B"}, {{1, 2}}});
  const StaHandle file = StaOpenFile(Path().c_str());
  ASSERT_EQ(StaAddCases(file, 1, 1), 0);  // the blank last case of a result file reopened
  LogMeasurement(file, {5, 6});
  // Taken after LogMeasurement because adding its blank case is expected to bring the file up to
  // date: 5 and 6 must be on disk already, though the file was never closed. The changes below
  // come later and must be lost.
  const std::string logged = testing::ReadBytes(Path());
  ASSERT_EQ(StaAddVars(file, 2, 1), 0);
  ASSERT_EQ(StaSetVarName(file, 3, "EREDMENY"), 0);
  ASSERT_EQ(StaSetData(file, 1, 1, 9), 0);
  ASSERT_EQ(StaCloseWithoutSaving(file), 0);
  EXPECT_EQ(testing::ReadBytes(Path()), logged);
  EXPECT_NE(StaCloseWithoutSaving(file), 0);    // the handle is gone
  const Contents after = ReadContents(Path());  // opens: the lock was let go
  EXPECT_EQ(after.names, (std::vector<std::string>{"A", "B"}));
  // Only the logged case is compared, as whether the blank case behind it reads back depends on
  // the format.
  EXPECT_EQ(after.cases.at(1), (std::vector<double>{5, 6}));
}

TEST_P(StaApiTest, CreateReplacesAnExistingFile) {
  testing::WriteContents(Path(), {{"OLD"}, {{1}, {2}}});
  const StaHandle file = StaCreateFile(2, 1, Path().c_str());
  ASSERT_NE(file, 0) << StaLastError();
  ASSERT_EQ(StaCloseFile(file), 0);
  EXPECT_EQ(ReadContents(Path()),
            testing::AsReadFrom({{"VAR1", "VAR2"}, {{kBlank, kBlank}}}, GetParam()));
}

TEST_P(StaApiTest, MissingFileFailsToOpenWithAReason) {
  EXPECT_EQ(StaOpenFile(Path("nothing").c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::Io);
  EXPECT_THAT(StaLastError(), HasSubstr("nem létezik"));
}

// Calls that name what is not there fail with a reason and change nothing.
TEST_P(StaApiTest, OutOfRangeArgumentsAreRefused) {
  testing::WriteContents(Path(), {{"A", "B"}, {{1, 2}}});
  const StaHandle file = StaOpenFile(Path().c_str());
  double value = 0;
  char name[10];
  // The file has variables 1 to 2 and one case, so most numbers here lie just outside. Insert
  // positions may also be 0, which makes 3 and 2 the first wrong ones. Adding 32767 variables to 2
  // gives 32769, more than a 16-bit number counts. The lambdas hold references and run in the loop
  // below, while the file is still open.
  const std::vector<std::pair<const char*, std::function<StaStatus()>>> calls = {
      {"get var 0", [&] { return StaGetData(file, 0, 1, &value); }},
      {"get var 3", [&] { return StaGetData(file, 3, 1, &value); }},
      {"get case 0", [&] { return StaGetData(file, 1, 0, &value); }},
      {"get case 2", [&] { return StaGetData(file, 1, 2, &value); }},
      {"get into nothing", [&] { return StaGetData(file, 1, 1, nullptr); }},
      {"set case 2", [&] { return StaSetData(file, 1, 2, 5); }},
      {"name var 3", [&] { return StaGetVarName(file, 3, name); }},
      {"name into nothing", [&] { return StaGetVarName(file, 1, nullptr); }},
      {"set no name", [&] { return StaSetVarName(file, 1, nullptr); }},
      {"add vars after 3", [&] { return StaAddVars(file, 3, 1); }},
      {"add no vars", [&] { return StaAddVars(file, 2, 0); }},
      {"add vars past the limit", [&] { return StaAddVars(file, 2, 32767); }},
      {"add cases after 2", [&] { return StaAddCases(file, 2, 1); }},
      {"add no cases", [&] { return StaAddCases(file, 1, 0); }},
      {"delete case 2", [&] { return StaDeleteCases(file, 2, 2); }},
      {"delete backwards", [&] { return StaDeleteCases(file, 1, 0); }},
      {"stale handle", [&] { return StaGetData(file + 1, 1, 1, &value); }},
  };
  for (const auto& [what, call] : calls) {
    EXPECT_NE(call(), 0) << what;
    EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument) << what;
    EXPECT_FALSE(StaLastError().empty()) << what;
  }
  // Checked once after all the calls: a refused one that had still changed a name, a value or the
  // shape would show here.
  EXPECT_EQ(ReadContents(file), (Contents{{"A", "B"}, {{1, 2}}}));
  ASSERT_EQ(StaCloseFile(file), 0);
  EXPECT_NE(StaCloseFile(file), 0) << "a closed handle is not a file any more";
  // The file had one case, so an answer of 1 would mean that the closed handle still reaches it.
  EXPECT_NE(StaGetNCases(file), 1);
}

TEST_P(StaApiTest, CreateRefusesImpossibleShapes) {
  EXPECT_EQ(StaCreateFile(-1, 1, Path().c_str()), 0);
  EXPECT_EQ(StaCreateFile(1, -1, Path().c_str()), 0);
  // Both numbers are positive and fit their types; it is their product, over three million million
  // cells, that is refused.
  EXPECT_EQ(StaCreateFile(32767, 100000000, Path().c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument);
  EXPECT_EQ(StaCreateFile(1, 1, nullptr), 0);
  EXPECT_EQ(StaCreateFile(1, 1, ""), 0);
  // A refused creation must not leave even an empty or temporary file behind.
  EXPECT_TRUE(folder_.Entries().empty());
}

TEST_P(StaApiTest, ExistingFileThatIsOpenIsNotReplaced) {
  testing::WriteContents(Path(), {{"A"}, {{1}}});
  // The open handle holds the lock that makes the creation fail; CreateReplacesAnExistingFile
  // shows the same call succeeding when no handle is open.
  const StaHandle open = StaOpenFile(Path().c_str());
  EXPECT_EQ(StaCreateFile(1, 1, Path().c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::Locked);
  StaCloseFile(open);
  EXPECT_EQ(ReadContents(Path()), (Contents{{"A"}, {{1}}}));
}

TEST_P(StaApiTest, SaveAsWritesACopyInTheOtherFormatAndKeepsTheOriginal) {
  // The source is .csv for every parameter. Its own stem keeps it apart from Path(), which is also
  // a .csv file in one of the runs.
  const std::string csv = folder_.File("nine.csv");
  // The name has nine letters, one more than StaSetVarName takes, yet it must survive opening and
  // copying. The empty last field makes B blank.
  testing::WriteBytes(csv, "NINECHARS,B\n1.5,\n");
  const StaHandle file = StaOpenFile(csv.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  // Not yet on disk when the copy is made, so the 4 in the copy shows that saving takes the values
  // in memory. The handle stays with the original, which gets its 4 on closing.
  ASSERT_EQ(StaSetData(file, 2, 1, 4), 0);
  ASSERT_EQ(StaSaveFileAs(file, Path().c_str()), 0) << StaLastError();
  EXPECT_NE(StaSaveFileAs(file, csv.c_str()), 0) << "the open file itself is locked";
  EXPECT_EQ(StaLastFailure(), StaFailure::Locked);
  EXPECT_NE(StaSaveFileAs(file, nullptr), 0);
  ASSERT_EQ(StaCloseFile(file), 0);
  EXPECT_EQ(ReadContents(Path()), (Contents{{"NINECHARS", "B"}, {{1.5, 4}}}));
  EXPECT_EQ(ReadContents(csv), (Contents{{"NINECHARS", "B"}, {{1.5, 4}}}));
}

TEST(StaFormatChoiceTest, ExtensionChoosesTheFormatInAnyCase) {
  TempFolder folder;
  testing::WriteContents(folder.File("a.CSV"), {{"A"}, {{1.5}}});
  EXPECT_EQ(testing::ReadBytes(folder.File("a.CSV")), "A\n1.5\n");
  testing::WriteContents(folder.File("noextension"), {{"A"}, {{1.5}}});
  // A name without an extension gets the program's own format, recognised here by the first 7
  // bytes of the file.
  EXPECT_EQ(testing::ReadBytes(folder.File("noextension")).substr(0, 7), "MERESSZ");
}

}  // namespace
}  // namespace meresszim
