// The result file opened again to log on (the browser page keeps its file and reopens it after a
// reload): the measurements already logged stay, whether or not the blank last case came back.

#include "series/result_file.h"

#include <gtest/gtest.h>

#include "tests/series/design_file.h"

namespace meresszim {
namespace {

using testing::Contents;
using testing::ReadContents;
using testing::TempFolder;

class ResultFileResumed : public ::testing::TestWithParam<std::string> {
 protected:
  // Logs a measurement at x1 = value into the file at path_, then lets it go as the page's
  // keeping does, without finishing it.
  void LogAndLeave(StaHandle file, double value) {
    model_.FactorValue[0] = value;
    ASSERT_TRUE(LogToResultFile(file, model_, value * 10)) << StaLastError();
    ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  }

  StaHandle Reopen() {
    const StaHandle file = StaOpenFile(path_.c_str());
    EXPECT_NE(file, 0) << StaLastError();
    EXPECT_TRUE(ResumeResultFile(file)) << StaLastError();
    return file;
  }

  TempFolder folder_;
  std::string path_ = (folder_ / (std::string("log") + GetParam())).string();
  ModelState model_ = testing::TestExperiment();
};

TEST_P(ResultFileResumed, KeepsEveryLoggedMeasurement) {
  const std::int16_t n = model_.FactorCount;
  const StaHandle created =
      StaCreateFile(ResultFileVariables(n), kNewResultFileCases, path_.c_str());
  ASSERT_NE(created, 0) << StaLastError();
  ASSERT_TRUE(NameResultVariables(created, n));
  LogAndLeave(created, 1);
  LogAndLeave(Reopen(), 2);
  const StaHandle last = Reopen();
  model_.FactorValue[0] = 3;
  ASSERT_TRUE(LogToResultFile(last, model_, 30));
  ASSERT_TRUE(FinishResultFile(last)) << StaLastError();

  const Contents contents = ReadContents(path_);
  ASSERT_EQ(contents.cases.size(), 3u) << testing::Describe(contents);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(contents.cases[k][0], static_cast<double>(k + 1));
    EXPECT_EQ(contents.cases[k].back(), static_cast<double>(10 * (k + 1)));
  }
}

INSTANTIATE_TEST_SUITE_P(EachFormat, ResultFileResumed,
                         ::testing::ValuesIn(testing::EveryExtension()), testing::ExtensionName);

}  // namespace
}  // namespace meresszim
