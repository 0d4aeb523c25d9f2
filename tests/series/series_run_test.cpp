// The series run: the new variable "EREDMENY" and what is written into it, the caller's factor
// values, a case without a result, and a run that dies half-way.

#include "series/series_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "datafile/file_formats.h"
#include "tests/series/design_file.h"

namespace meresszim {
namespace {

using testing::DataTable;
using testing::ReadDataFile;
using testing::RunInChild;
using testing::ScriptedIo;
using testing::TempFolder;
using testing::WriteDataFile;

// With the plain experiment (no error, no transformation) these are the model values.
constexpr double kAtStartValues = 765.4834;  // x = 13, 250, 42
// This is 33.58. The third factor has no effect here: the cases below reach the same value with 0,
// 5 and 100 in its place.
constexpr double kAtUpperEnds = 83.58 - 50;  // x = 240, 210, any

// The generator reads a clock that never moves, so every run draws the same errors.
ClockSeededRandom StillRandom() {
  // The clock gives 7 on each call, so a difference between two runs comes from the definition or
  // the design and not from the random errors.
  return ClockSeededRandom([] { return std::uint64_t{7}; });
}

// Each test writes design.sta itself and then calls Run, which opens the file, measures with a
// model built from the named definition and hands back the outcome. The DataFile is local to Run,
// so it is gone before the test reads the file again.
class SeriesRun : public ::testing::Test {
 protected:
  SeriesOutcome Run(const std::string& definition, std::int16_t firstColumn = 0,
                    const ProgressReport& progress = {}) {
    const ModelState model = testing::TestExperiment(definition);
    modelBefore_ = model.FactorValue;
    auto file = datafile::DataFile::Open(path_.string());
    if (!file.ok()) {
      // The ASSERT macros need a function that returns void, so a file that does not open is
      // marked with ADD_FAILURE and an empty outcome goes back by hand.
      ADD_FAILURE() << file.failure().message;
      return {};
    }
    ClockSeededRandom random = StillRandom();
    SeriesOutcome outcome = RunSeries(file.value(), model, random, firstColumn, progress);
    // The series measures at the values found in the file; the caller's own factor values must
    // come out of it unchanged.
    EXPECT_EQ(model.FactorValue, modelBefore_);
    return outcome;
  }

  // Must stay declared before path_, whose initialiser uses it: members are initialised in the
  // order of their declaration.
  TempFolder folder_;
  std::filesystem::path path_ = folder_ / "design.sta";
  std::vector<double> modelBefore_;
};

TEST_F(SeriesRun, WritesOneMeasurementPerCaseIntoANewLastVariable) {
  const DataTable before{{"A", "B", "C"}, {{13, 250, 42}, {240, 210, 0}, {240, 210, 100}}};
  WriteDataFile(path_, before);
  const SeriesOutcome outcome = Run("definition_plain.txt");
  ASSERT_FALSE(outcome.failure) << outcome.failure->OneLine();
  EXPECT_EQ(outcome.cases, 3);
  ASSERT_TRUE(outcome.lastResult);
  EXPECT_NEAR(*outcome.lastResult, kAtUpperEnds, 1e-9);

  const DataTable after = ReadDataFile(path_);
  EXPECT_EQ(after.names, (std::vector<std::string>{"A", "B", "C", "EREDMENY"}));
  ASSERT_EQ(after.cases.size(), 3u);
  // The first value is written above with four decimals, so the comparison with the file allows
  // 1e-4; the last result, 33.58, is checked to 1e-9 before this.
  const double expected[] = {kAtStartValues, kAtUpperEnds, kAtUpperEnds};
  for (std::size_t k = 0; k < 3; ++k) {
    // The first three values of a case are the design and must be exactly as written; the fourth
    // is the result.
    EXPECT_EQ(std::vector<double>(after.cases[k].begin(), after.cases[k].begin() + 3),
              before.cases[k]);
    EXPECT_NEAR(after.cases[k][3], expected[k], 1e-4) << "case " << k + 1;
  }
}

// Columns count from 0 here: firstColumn 1 skips "Run" and takes the factors from columns 1 to 3.
// "Order" in column 4 is left alone, and the result lands after it in column 5, not straight after
// the factors.
TEST_F(SeriesRun, ReadsTheFactorsFromTheChosenColumnsAndLeavesTheOthers) {
  WriteDataFile(path_, {{"Run", "A", "B", "C", "Order"}, {{1, 13, 250, 42, 9}}});
  const SeriesOutcome outcome = Run("definition_plain.txt", 1);
  ASSERT_FALSE(outcome.failure);
  const DataTable after = ReadDataFile(path_);
  ASSERT_EQ(after.names.size(), 6u);
  EXPECT_EQ(after.names[5], "EREDMENY");
  EXPECT_EQ(after.cases[0][0], 1);
  EXPECT_EQ(after.cases[0][4], 9);
  EXPECT_NEAR(after.cases[0][5], kAtStartValues, 1e-4);
}

TEST_F(SeriesRun, NoResultIsZeroWithTheBuildsExperiment) {
  DataTable design{{"A", "B", "C"}, {}};
  // Moves the three factors together from (0, 210, 0) to (240, 450, 100) in steps of 4 for the
  // first, which makes 61 cases. A result of exactly 0 in one of them fails the test.
  for (double x = 0; x <= 240; x += 4) design.cases.push_back({x, 210 + x, x / 2.4});
  WriteDataFile(path_, design);
  ASSERT_FALSE(Run({}).failure);
  for (const auto& values : ReadDataFile(path_).cases) EXPECT_NE(values[3], 0.0);
}

// No cases is a success and not a failure: the variable is added, the count is 0, and lastResult
// stays empty because nothing was measured.
TEST_F(SeriesRun, AFileWithoutCasesStillGetsTheVariable) {
  WriteDataFile(path_, {{"A", "B", "C"}, {}});
  const SeriesOutcome outcome = Run({});
  ASSERT_FALSE(outcome.failure);
  EXPECT_EQ(outcome.cases, 0);
  EXPECT_FALSE(outcome.lastResult);
  const DataTable after = ReadDataFile(path_);
  EXPECT_EQ(after.names.back(), "EREDMENY");
  EXPECT_TRUE(after.cases.empty());
}

TEST_F(SeriesRun, ASecondRunAddsASecondVariableAndKeepsTheFirst) {
  WriteDataFile(path_, {{"A", "B", "C"}, {{13, 250, 42}, {240, 210, 5}}});
  ASSERT_FALSE(Run("definition_plain.txt").failure);
  const DataTable first = ReadDataFile(path_);
  // The second run takes another definition on purpose of the comparison below: StillRandom
  // repeats its errors, so the same definition would give the same values and the two columns
  // could not be told apart.
  ASSERT_FALSE(Run({}).failure);
  const DataTable second = ReadDataFile(path_);
  EXPECT_EQ(second.names, (std::vector<std::string>{"A", "B", "C", "EREDMENY", "EREDMENY"}));
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(second.cases[k][3], first.cases[k][3]);
    EXPECT_NE(second.cases[k][4], first.cases[k][3]);
  }
}

// A file that has an "EREDMENY" already, in each format: where two variables may share a name,
// a new one follows and the old one stays as it was; where they may not (.sav, .dta), a
// template's empty one gets the results where it stands, and one that holds anything is refused
// before any case is measured.
class ResultVariableTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Unlike the Run of SeriesRun, this one writes the design first, so each call starts from a
  // fresh file. The definition is fixed to the plain one, which lets the tests compare with the
  // two constants above.
  SeriesOutcome Run(const DataTable& design, std::int16_t firstColumn,
                    const ProgressReport& progress = {}) {
    WriteDataFile(path_, design);
    auto file = datafile::DataFile::Open(path_.string());
    if (!file.ok()) {
      ADD_FAILURE() << file.failure().message;
      return {};
    }
    ClockSeededRandom random = StillRandom();
    return RunSeries(file.value(), testing::TestExperiment("definition_plain.txt"), random,
                     firstColumn, progress);
  }
  // Asks the library's own format table, by the extension of path_, which of the two behaviours to
  // expect.
  bool DistinctNames() const { return StaFileFormatFor(path_.string()).distinctNames; }

  TempFolder folder_;
  std::filesystem::path path_ = folder_ / ("design" + GetParam());
};

TEST_P(ResultVariableTest, AnEmptyOneIsFilledOnlyWhereNamesMustDiffer) {
  const double blank = StaMissingValue();
  // Two layouts: the empty variable after the factors, with the factors from column 0, and before
  // them, with the factors from column 1.
  for (const auto& [names, first] :
       {std::pair{std::vector<std::string>{"A", "B", "C", "EREDMENY"}, std::int16_t{0}},
        std::pair{std::vector<std::string>{"EREDMENY", "A", "B", "C"}, std::int16_t{1}}}) {
    const std::size_t result = first == 0 ? 3 : 0;
    DataTable design{names, {{13, 250, 42}, {240, 210, 5}}};
    // Puts the blank where the layout has its "EREDMENY": {13, 250, 42} becomes {13, 250, 42,
    // blank} when result is 3, and {blank, 13, 250, 42} when it is 0.
    for (auto& values : design.cases) values.insert(values.begin() + result, blank);
    const SeriesOutcome outcome = Run(design, first);
    ASSERT_FALSE(outcome.failure) << outcome.failure->OneLine();
    const DataTable after = ReadDataFile(path_);
    // Where names must differ, the results go into the existing column, 3 or 0. Elsewhere a fifth
    // variable is added, so they are at index 4 in both layouts.
    const std::size_t written = DistinctNames() ? result : 4;
    std::vector<std::string> expected = names;
    if (!DistinctNames()) expected.push_back("EREDMENY");
    EXPECT_EQ(after.names, expected);
    EXPECT_NEAR(after.cases.at(0).at(written), kAtStartValues, 1e-4);
    EXPECT_NEAR(after.cases.at(1).at(written), kAtUpperEnds, 1e-9);
    if (!DistinctNames()) {
      EXPECT_TRUE(StaIsMissing(after.cases.at(0).at(result)));
    }
  }
}

// One value among the cases is enough to count as holding something: the first case is missing and
// the second has 0.5.
TEST_P(ResultVariableTest, OneThatHoldsAValueIsKeptAsItWas) {
  const DataTable design{{"A", "B", "C", "EREDMENY"},
                         {{13, 250, 42, StaMissingValue()}, {240, 210, 5, 0.5}}};
  // Counts the progress reports. Staying at 0 shows that the refusal came before the first case
  // was measured.
  int reports = 0;
  const SeriesOutcome outcome = Run(design, 0, [&](std::int64_t, std::int64_t) { ++reports; });
  const DataTable after = ReadDataFile(path_);
  // Where names may repeat, the run succeeds with a fifth variable and the 0.5 stays where it was.
  if (!DistinctNames()) {
    ASSERT_FALSE(outcome.failure) << outcome.failure->OneLine();
    EXPECT_EQ(after.names.size(), 5u);
    EXPECT_EQ(after.cases.at(1).at(3), 0.5);
    return;
  }
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind, SeriesFailure::Kind::ResultsPresent);
  // The message counts variables from 1, so column index 3 is named as the fourth.
  EXPECT_EQ(outcome.failure->headline,
            "A fájl 4. változójában (EREDMENY) már vannak értékek, és egy " + GetParam() +
                " fájlban két változónak nem lehet azonos neve; a fájl nem változott.");
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(after, design);
}

INSTANTIATE_TEST_SUITE_P(Formats, ResultVariableTest,
                         ::testing::ValuesIn(testing::EveryExtension()), testing::ExtensionName);

// The old column has no number in it, just an empty field and a word, yet it must not be taken for
// an empty one and overwritten.
TEST(ResultVariable, OneThatHoldsOnlyATextStaysAndASecondFollows) {
  TempFolder folder;
  const std::string path = folder.File("design.csv");
  testing::WriteBytes(path, "A,B,C,EREDMENY\n13,250,42,\n240,210,5,kész\n");
  auto file = datafile::DataFile::Open(path);
  ASSERT_TRUE(file.ok()) << file.failure().message;
  ClockSeededRandom random = StillRandom();
  const SeriesOutcome outcome =
      RunSeries(file.value(), testing::TestExperiment("definition_plain.txt"), random, 0);
  ASSERT_FALSE(outcome.failure) << outcome.failure->OneLine();
  const std::string after = testing::ReadBytes(path);
  // Finding the text at position 0 means that the file starts with it. Both checks end at the
  // comma before the new result, so they cover the old fields, the empty one and "kész", and leave
  // the result's digits out.
  EXPECT_EQ(after.rfind("A,B,C,EREDMENY,EREDMENY\n13,250,42,,", 0), 0u) << after;
  EXPECT_NE(after.find("\n240,210,5,kész,"), std::string::npos) << after;
}

TEST_F(SeriesRun, ReportsEachCaseAndClosesTheFile) {
  WriteDataFile(path_, {{"A", "B", "C"}, {{13, 250, 42}, {13, 250, 42}, {13, 250, 42}}});
  std::vector<std::int64_t> done;
  // The callback gets the number of cases done so far, counted from 1, and the total, which is the
  // same in each call.
  ASSERT_FALSE(Run({}, 0, [&](std::int64_t d, std::int64_t total) {
                 EXPECT_EQ(total, 3);
                 done.push_back(d);
               }).failure);
  EXPECT_EQ(done, (std::vector<std::int64_t>{1, 2, 3}));
  // Opens the file once more through the library, where handle 0 stands for failure; a run that
  // kept the file open would show here.
  const StaHandle again = StaOpenFile(path_.c_str());
  EXPECT_NE(again, 0) << "the run left the file open: " << StaLastError();
  StaCloseFile(again);
}

// The first case does have a result; the second does not. The run must then give up the first as
// well: the outcome counts 0 cases and the file has no new variable. The message counts cases from
// 1, hence "2. eset".
TEST_F(SeriesRun, ACaseWithoutAResultLeavesTheFileAsItWas) {
  WriteDataFile(path_, {{"A", "B", "C"}, {{240, 210, 0}, {13, 250, 42}, {240, 210, 0}}});
  const auto bytesBefore = std::filesystem::file_size(path_);
  const DataTable before = ReadDataFile(path_);
  const SeriesOutcome outcome = Run("definition_sqrt.txt");
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind, SeriesFailure::Kind::NoResult);
  EXPECT_NE(outcome.failure->OneLine().find("2. eset"), std::string::npos)
      << outcome.failure->OneLine();
  EXPECT_EQ(outcome.cases, 0);
  EXPECT_EQ(std::filesystem::file_size(path_), bytesBefore);
  const DataTable after = ReadDataFile(path_);
  EXPECT_EQ(after, before);
}

TEST_F(SeriesRun, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  const DataTable before{{"A", "B", "C"}, {{13, 250, 42}, {240, 210, 0}}};
  WriteDataFile(path_, before);
  ScriptedIo io;
  // The first file operation that passes through io fails with ENOSPC, the system's error for a
  // full disk.
  io.FailAt(1, ENOSPC);
  SeriesOutcome outcome;
  {
    // The block ends the life of failing before ReadDataFile reads the design back, so the check
    // is made outside the scripted failure.
    datafile::ScopedFileIo failing(io);
    outcome = Run({});
  }
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind, SeriesFailure::Kind::NotSaved);
  EXPECT_FALSE(outcome.failure->reason.empty());
  EXPECT_EQ(outcome.cases, 0);
  EXPECT_EQ(ReadDataFile(path_), before);
}

// One result more than the file has cases: the last value cannot be written, after the variable
// has been added and the other values written.
TEST_F(SeriesRun, AWriteThatFailsAfterTheVariableIsAddedLeavesTheFileAsItWas) {
  WriteDataFile(path_, {{"A", "B", "C"}, {{13, 250, 42}, {240, 210, 0}}});
  const std::string before = testing::ReadBytes(path_.string());
  auto file = datafile::DataFile::Open(path_.string());
  ASSERT_TRUE(file.ok()) << file.failure().message;
  // Two cases and three results: 1.5 and 2.5 have a place, 3.5 does not. The failure names the
  // case that could not be written, the third, and carries the library's BadArgument as its cause.
  const std::optional<SeriesFailure> failure = SaveResults(file.value(), {1.5, 2.5, 3.5}, 0);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, SeriesFailure::Kind::NotSaved);
  EXPECT_EQ(failure->cause, StaFailure::BadArgument);
  EXPECT_NE(failure->reason.find("3. eset"), std::string::npos) << failure->reason;
  // Compares bytes and not just the table, so even a change that reads back as the same data would
  // fail.
  EXPECT_EQ(testing::ReadBytes(path_.string()), before);
}

// A run killed at any step of its writing leaves the design file whole: as it was, or with
// every result.
TEST_F(SeriesRun, ARunKilledWhileWritingLeavesTheOldFileOrTheNewOne) {
  DataTable design{{"A", "B", "C"}, {}};
  design.cases.assign(20000, {13, 250, 42});
  bool finished = false;
  // Moves the crash one step later each time until a run gets through without reaching it. If that
  // has not happened by step 99, finished stays false and the last check fails.
  for (int crashAt = 1; !finished && crashAt < 100; ++crashAt) {
    WriteDataFile(path_, design);
    // The run dies in a child process, so the test itself lives on to look at the file. The child
    // returns 0 when Run came back.
    const int status = RunInChild([this, crashAt] {
      ScriptedIo io;
      io.DieAt(crashAt);
      datafile::ScopedFileIo crashing(io);
      Run({});
      return 0;
    });
    finished = status == 0;
    const DataTable after = ReadDataFile(path_);
    ASSERT_EQ(after.cases.size(), design.cases.size()) << "killed at step " << crashAt;
    // A run killed late may already have put the new file in place, so four variables are accepted
    // without finished; then each case must have its result. With fewer variables the file must
    // equal the design, and a finished run must have four.
    if (finished || after.names.size() == 4) {
      ASSERT_EQ(after.names.size(), 4u) << "killed at step " << crashAt;
      for (const auto& values : after.cases) ASSERT_NE(values[3], 0.0);
    } else {
      EXPECT_EQ(after, design) << "killed at step " << crashAt;
    }
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace meresszim
