// A data file open in one place cannot be opened in another, also across processes and across
// the replacements that writing makes.

#include <gtest/gtest.h>
#include <unistd.h>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::RunInChild;
using testing::TempFolder;

constexpr int kOpened = 0;
constexpr int kRefusedAsLocked = 10;
constexpr int kOtherFailure = 11;

int TryOpen(const std::string& path) {
  const StaHandle file = StaOpenFile(path.c_str());
  if (file != 0) return StaCloseFile(file) == 0 ? kOpened : kOtherFailure;
  return StaLastFailure() == StaFailure::Locked ? kRefusedAsLocked : kOtherFailure;
}

// A child process that holds the file open until told to go; it reports through pipes.
class Holder {
 public:
  // `change` runs on the open file before the holder reports that it holds it.
  Holder(const std::string& path, void (*change)(StaHandle)) {
    EXPECT_EQ(::pipe(ready_), 0);
    EXPECT_EQ(::pipe(release_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const StaHandle file = StaOpenFile(path.c_str());
      if (file != 0 && change != nullptr) change(file);
      const char held = file != 0 ? 'y' : 'n';
      char ignored;
      if (::write(ready_[1], &held, 1) != 1 || ::read(release_[0], &ignored, 1) < 0) ::_exit(2);
      ::_exit(0);
    }
    char held = 'n';
    EXPECT_EQ(::read(ready_[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
  }

  ~Holder() {
    const char go = 'g';
    EXPECT_EQ(::write(release_[1], &go, 1), 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) ::close(fd);
  }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
};

class LockTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { testing::WriteContents(path_, {{"A"}, {{1}, {2}}}); }

  TempFolder folder_;
  std::string path_ = folder_.File(std::string("data") + GetParam());
};

INSTANTIATE_TEST_SUITE_P(EachFormat, LockTest, ::testing::ValuesIn(testing::EveryExtension()),
                         testing::ExtensionName);

TEST_P(LockTest, SecondOpenInTheSameProcessFails) {
  const StaHandle first = StaOpenFile(path_.c_str());
  ASSERT_NE(first, 0) << StaLastError();
  EXPECT_EQ(TryOpen(path_), kRefusedAsLocked);
  EXPECT_FALSE(StaLastError().empty());
  ASSERT_EQ(StaCloseFile(first), 0);
  EXPECT_EQ(TryOpen(path_), kOpened);
}

TEST_P(LockTest, OpenFailsWhileAnotherProcessHoldsTheFile) {
  {
    Holder holder(path_, nullptr);
    EXPECT_EQ(TryOpen(path_), kRefusedAsLocked);
    EXPECT_EQ(StaCreateFile(1, 1, path_.c_str()), 0);
    EXPECT_EQ(StaLastFailure(), StaFailure::Locked);
  }
  EXPECT_EQ(TryOpen(path_), kOpened) << "the lock goes with the process";
}

TEST_P(LockTest, AnotherProcessCannotOpenWhatThisOneHolds) {
  const StaHandle file = StaOpenFile(path_.c_str());
  ASSERT_NE(file, 0);
  EXPECT_EQ(RunInChild([&] { return TryOpen(path_); }), kRefusedAsLocked);
  StaCloseFile(file);
}

// A change of shape puts a new file in place of the old one; the lock must come along.
TEST_P(LockTest, LockHoldsAfterTheFileIsReplaced) {
  Holder holder(path_, [](StaHandle file) {
    StaAddVars(file, 1, 1);
    StaSetData(file, 1, 1, 5);
    StaAddCases(file, 2, 1);  // writes the changes as a new whole file
  });
  EXPECT_EQ(TryOpen(path_), kRefusedAsLocked);
}

// An opener that gets the old file just before a writer replaces it must not believe it holds
// the file: it finds the path naming another file and opens that one, which is held.
TEST_P(LockTest, OpenerThatLosesTheRaceWithAReplacementFindsTheNewFile) {
  const StaHandle writer = StaOpenFile(path_.c_str());
  ASSERT_NE(writer, 0);
  ASSERT_EQ(StaCloseFile(writer), 0);
  testing::ScriptedIo io;
  const datafile::ScopedFileIo scoped(io);
  StaHandle holder = 0;
  io.BeforeNextLock([&] {
    // Between this opener's open and its lock, another handle replaces the file and holds it.
    holder = StaCreateFile(1, 1, path_.c_str());
  });
  EXPECT_EQ(TryOpen(path_), kRefusedAsLocked);
  ASSERT_NE(holder, 0) << StaLastError();
  StaCloseFile(holder);
}

}  // namespace
}  // namespace meresszim
