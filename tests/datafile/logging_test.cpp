// Logging a measurement into a result file: synced before the call that adds the next blank case
// returns, at a cost that does not grow with the file, and safe against a crash in the middle.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "datafile/file_formats.h"
#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ScriptedIo;
using testing::TempFolder;

// The values of measurement k: three factor values and a result.
std::vector<double> Measurement(int k) { return {k * 1.5, 250.0 + k, 42.0, 700.0 + k * 0.125}; }

void Log(StaHandle file, const std::vector<double>& values) {
  const std::int32_t last = StaGetNCases(file);
  for (std::size_t var = 1; var <= values.size(); ++var) {
    StaSetData(file, static_cast<std::int16_t>(var), last, values[var - 1]);
  }
  StaAddCases(file, last, 1);
}

// A result file that has logged `measurements` measurements and is open for the next one.
StaHandle ResultFileWith(const std::string& path, std::int32_t measurements) {
  const StaHandle file = StaCreateFile(4, measurements + 1, path.c_str());
  EXPECT_NE(file, 0) << StaLastError();
  StaSetVarName(file, 4, "EREDMENY");
  for (std::int32_t k = 1; k <= measurements; ++k) {
    for (std::int16_t var = 1; var <= 4; ++var) StaSetData(file, var, k, Measurement(k)[var - 1]);
  }
  Log(file, Measurement(measurements + 1));  // writes the whole file once
  EXPECT_EQ(StaGetNCases(file), measurements + 2);
  return file;
}

// Every case but a blank last one holds measurement 1, 2, ... in order; returns how many.
int CheckLoggedCases(const std::string& path) {
  const testing::Contents contents = testing::ReadContents(path);
  int logged = 0;
  for (const auto& row : contents.cases) {
    if (std::isnan(row[3]) && &row == &contents.cases.back()) break;
    ++logged;
    EXPECT_EQ(row, Measurement(logged)) << "case " << logged;
  }
  return logged;
}

class LoggingTest : public ::testing::TestWithParam<std::string> {
 protected:
  std::string Path(const std::string& stem = "result") const {
    return folder_.File(stem + GetParam());
  }
  bool IsSta() const { return GetParam() == ".sta"; }
  bool IsCsv() const { return GetParam() == ".csv"; }
  // A workbook, a .sav or a .dta file has no place for cases written in place: each log replaces
  // the whole file.
  bool RewritesWhole() const {
    return StaFileFormatFor(GetParam()).logging == StaLogging::WholeFile;
  }
  // The writing calls of one log.
  int CallsPerLog() const { return IsSta() || RewritesWhole() ? 4 : 2; }

  TempFolder folder_;
};

INSTANTIATE_TEST_SUITE_P(EachFormat, LoggingTest, ::testing::ValuesIn(testing::EveryExtension()),
                         testing::ExtensionName);

// The extensions of the formats that log as `logging` says.
std::vector<std::string> ExtensionsLogging(StaLogging logging) {
  std::vector<std::string> extensions;
  for (const StaFileFormat& format : StaFileFormats()) {
    if (format.newFiles && format.logging == logging) extensions.emplace_back(format.extension);
  }
  return extensions;
}

class InPlaceLoggingTest : public LoggingTest {};
class WholeFileLoggingTest : public LoggingTest {};

INSTANTIATE_TEST_SUITE_P(EachFormat, InPlaceLoggingTest,
                         ::testing::ValuesIn(ExtensionsLogging(StaLogging::InPlace)),
                         testing::ExtensionName);
INSTANTIATE_TEST_SUITE_P(EachFormat, WholeFileLoggingTest,
                         ::testing::ValuesIn(ExtensionsLogging(StaLogging::WholeFile)),
                         testing::ExtensionName);

TEST_P(InPlaceLoggingTest, CostsTheSameAtAnyFileSizeAndEndsSynced) {
  const std::vector<double> probe = {1.25, 2.5, 3.75, 5};
  std::vector<ScriptedIo::Counts> counts;
  for (std::int32_t size : {100, 100000}) {
    const StaHandle file = ResultFileWith(Path(std::to_string(size)), size);
    ScriptedIo io;
    {
      const datafile::ScopedFileIo scoped(io);
      Log(file, probe);
    }
    counts.push_back(io.counts());
    // Each write is synced before the call returns; .sta then records the new case count.
    if (IsSta()) {
      EXPECT_THAT(io.journal(), ElementsAre("write", "sync", "write", "sync"));
    } else {
      EXPECT_THAT(io.journal(), ElementsAre("write", "sync"));
    }
    StaCloseFile(file);
    const testing::Contents contents = testing::ReadContents(Path(std::to_string(size)));
    // Closed with its blank last case.
    const int blankLast = testing::ReadsTrailingBlankCases(GetParam()) ? 1 : 0;
    ASSERT_EQ(contents.cases.size(), static_cast<std::size_t>(size + 2 + blankLast));
    EXPECT_EQ(contents.cases[size + 1], probe);
  }
  EXPECT_EQ(counts[0].bytesWritten, counts[1].bytesWritten);
  EXPECT_EQ(counts[0].writes, counts[1].writes);
  EXPECT_EQ(counts[1].reads, 0);
  EXPECT_LT(counts[1].bytesWritten, 200u);
}

TEST_P(WholeFileLoggingTest, WholeFileLogReplacesTheFileAtomically) {
  const StaHandle file = ResultFileWith(Path(), 2);
  ScriptedIo io;
  {
    const datafile::ScopedFileIo scoped(io);
    Log(file, Measurement(4));
  }
  EXPECT_THAT(io.journal(), ElementsAre("write", "sync", "rename", "sync"));
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(CheckLoggedCases(Path()), 4);
}

TEST_P(LoggingTest, FailedLogIsReportedAndTheFileKeepsWhatWasLogged) {
  for (const int failing : {1, 2}) {
    const StaHandle file = ResultFileWith(Path(), 3);
    ScriptedIo io;
    io.FailAt(failing, ENOSPC);
    {
      const datafile::ScopedFileIo scoped(io);
      const std::int32_t last = StaGetNCases(file);
      for (std::int16_t var = 1; var <= 4; ++var)
        StaSetData(file, var, last, Measurement(5)[var - 1]);
      EXPECT_NE(StaAddCases(file, last, 1), 0) << "writing call " << failing;
      EXPECT_EQ(StaLastFailure(), StaFailure::Io);
      EXPECT_THAT(StaLastError(), HasSubstr("megtelt a lemez"));
    }
    // Another program reading the file now sees the four logged cases whole.
    const std::string copy = Path("copy");
    testing::WriteBytes(copy, testing::ReadBytes(Path()));
    EXPECT_EQ(CheckLoggedCases(copy), 4);
    // The measurement stayed in memory; the next successful write brings it to disk.
    Log(file, Measurement(6));
    ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
    EXPECT_EQ(CheckLoggedCases(Path()), 6);
  }
}

// The process dies at each writing call of three logging steps in turn (except with .csv, leaving
// a half-written write behind, as a power cut might): the file opens and holds whole cases, and
// loses at most the measurement being logged.
TEST_P(LoggingTest, CrashWhileLoggingLeavesWholeCases) {
  constexpr int kStepsLogged = 3;
  const int writingCalls = CallsPerLog() * kStepsLogged;
  for (int dying = 1; dying <= writingCalls; ++dying) {
    testing::RunInChild([&] {
      const StaHandle file = ResultFileWith(Path(), 2);
      ScriptedIo io;
      io.DieAt(dying, !IsCsv());
      const datafile::ScopedFileIo scoped(io);
      for (int k = 4; k < 4 + kStepsLogged; ++k) Log(file, Measurement(k));
      return 0;
    });
    const int logged = CheckLoggedCases(Path());
    EXPECT_GE(logged, 3 + (dying - 1) / CallsPerLog()) << "dying at writing call " << dying;
    EXPECT_LE(logged, 3 + kStepsLogged);
  }
}

}  // namespace
}  // namespace meresszim
