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

using datafile::DataFile;
using datafile::MaybeFailure;
using datafile::Outcome;

class ResultFileResumed : public ::testing::TestWithParam<std::string> {
 protected:
  // Logs a measurement at x1 = value into the file at path_, then lets it go as the page's
  // keeping does, without finishing it.
  void LogAndLeave(Outcome<DataFile> file, double value) {
    ASSERT_TRUE(file.ok()) << file.failure().message;
    model_.FactorValue[0] = value;
    const MaybeFailure logged = LogToResultFile(file.value(), model_, value * 10);
    ASSERT_FALSE(logged) << logged->message;
    const MaybeFailure written = file.value().Commit(true);
    ASSERT_FALSE(written) << written->message;
  }

  Outcome<DataFile> Reopen() {
    Outcome<DataFile> file = DataFile::Open(path_);
    if (!file.ok()) return file;
    const MaybeFailure resumed = ResumeResultFile(file.value());
    EXPECT_FALSE(resumed) << resumed->message;
    return file;
  }

  TempFolder folder_;
  std::string path_ = (folder_ / (std::string("log") + GetParam())).string();
  ModelState model_ = testing::TestExperiment();
};

TEST_P(ResultFileResumed, KeepsEveryLoggedMeasurement) {
  const std::int16_t n = model_.FactorCount;
  Outcome<DataFile> created = DataFile::Create(path_, ResultFileVariables(n), kNewResultFileCases);
  ASSERT_TRUE(created.ok()) << created.failure().message;
  NameResultVariables(created.value(), n);
  LogAndLeave(std::move(created), 1);
  LogAndLeave(Reopen(), 2);
  {
    Outcome<DataFile> last = Reopen();
    ASSERT_TRUE(last.ok()) << last.failure().message;
    model_.FactorValue[0] = 3;
    const MaybeFailure logged = LogToResultFile(last.value(), model_, 30);
    ASSERT_FALSE(logged) << logged->message;
    const MaybeFailure finished = FinishResultFile(last.value());
    ASSERT_FALSE(finished) << finished->message;
  }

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
