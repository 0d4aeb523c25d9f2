// The window killed (SIGKILL) at random moments while it logs measurements into a result file:
// afterwards the file opens and holds exactly the measurements whose click had returned, plus
// at most the one in flight. Each run starts logging_child on a new file of its own.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim::testing {
namespace {

constexpr int kKillsPerFormat = 100;

// The child's last complete line once it is dead: the clicks that had returned.
long LastCount(const std::string& output) {
  std::size_t end = output.rfind('\n');
  if (end == std::string::npos) return -1;
  std::size_t start = output.rfind('\n', end - 1);
  return std::stol(output.substr(start == std::string::npos ? 0 : start + 1, end));
}

class LoggingChild {
 public:
  // The child's own temporary files go into folder, which the test removes.
  LoggingChild(const std::string& resultFile, const std::string& folder) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) ADD_FAILURE() << "pipe";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("TMPDIR", folder.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
      ::dup2(pipeEnds[1], STDOUT_FILENO);
      ::close(pipeEnds[0]);
      ::execl(LOGGING_CHILD, LOGGING_CHILD, resultFile.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    out_ = pipeEnds[0];
  }
  ~LoggingChild() { ::close(out_); }

  // Reads until the file is open (the first line) or the child ends.
  bool WaitUntilLogging() {
    while (output_.find('\n') == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }
  // Kills the child and returns how many of its clicks had returned.
  long Kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    while (ReadSome()) {
    }
    return LastCount(output_);
  }

 private:
  bool ReadSome() {
    char buffer[4096];
    ssize_t got = ::read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
};

// The cases whose result is filled in; the test also checks they come first and agree.
long LoggedMeasurements(const std::string& path) {
  StaHandle file = StaOpenFile(path.c_str());
  EXPECT_NE(file, 0) << path << ": " << StaLastError();
  if (file == 0) return -1;
  const std::int16_t result = StaGetNVars(file);
  long logged = 0;
  double first = 0;
  for (std::int32_t caseNo = 1; caseNo <= StaGetNCases(file); ++caseNo) {
    double value = 0;
    StaGetData(file, result, caseNo, &value);
    if (StaIsMissing(value)) continue;
    EXPECT_EQ(caseNo, logged + 1) << path << ": a blank case before a logged one";
    if (logged == 0) first = value;
    EXPECT_EQ(value, first) << path << ": case " << caseNo;
    ++logged;
  }
  StaCloseWithoutSaving(file);
  return logged;
}

class LoggingKill : public ::testing::TestWithParam<std::string> {};

TEST_P(LoggingKill, FileHoldsEveryReturnedClickAndAtMostOneMore) {
  TempFolder folder;
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> delayMicroseconds(0, 40'000);
  long clicks = 0;
  for (int run = 0; run < kKillsPerFormat; ++run) {
    const std::string path = folder.File("eredmeny" + std::to_string(run) + GetParam());
    LoggingChild child(path, folder.path());
    ASSERT_TRUE(child.WaitUntilLogging()) << "the window did not open " << path;
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    const long returned = child.Kill();
    const long logged = LoggedMeasurements(path);
    EXPECT_GE(logged, returned) << path;
    EXPECT_LE(logged, returned + 1) << path;
    clicks += returned;
  }
  EXPECT_GT(clicks, kKillsPerFormat) << "the kills land while the window logs";
}

INSTANTIATE_TEST_SUITE_P(Formats, LoggingKill, ::testing::ValuesIn(testing::EveryExtension()),
                         testing::ExtensionName);

}  // namespace
}  // namespace meresszim::testing
