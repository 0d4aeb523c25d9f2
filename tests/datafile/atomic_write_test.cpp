// A change of shape and the close after many changes reach the disk all or nothing, and a write
// that fails is reported, never silent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::Contents;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ScriptedIo;
using testing::TempFolder;

// Big enough that writing it takes more than one write call.
constexpr std::int32_t kCases = 60000;

Contents DesignFile() {
  Contents contents{{"X1", "X2", "X3"}, {}};
  for (std::int32_t k = 1; k <= kCases; ++k) contents.cases.push_back({k * 0.5, -k * 1.0, 7.0});
  return contents;
}

// The series run: a result variable appended and filled, then the close writes it all.
StaStatus RunSeries(const std::string& path) {
  const StaHandle file = StaOpenFile(path.c_str());
  if (file == 0) return -1;
  StaAddVars(file, 3, 1);
  StaSetVarName(file, 4, "EREDMENY");
  for (std::int32_t k = 1; k <= kCases; ++k) StaSetData(file, 4, k, k + 0.25);
  return StaCloseFile(file);
}

Contents AfterSeries(Contents contents) {
  contents.names.push_back("EREDMENY");
  for (std::size_t k = 0; k < contents.cases.size(); ++k) contents.cases[k].push_back(k + 1.25);
  return contents;
}

class AtomicWriteTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { testing::WriteContents(path_, before_); }

  // The file holds the old contents or the new ones, whole.
  void ExpectOldOrNew(const std::string& context) {
    const Contents now = testing::ReadContents(path_);
    EXPECT_TRUE(now == before_ || now == after_)
        << context << ": " << now.names.size() << " variables";
  }

  // The writing calls of the close, recorded on a run that fails nowhere; the file is as before
  // again afterwards.
  std::vector<std::string> CloseJournal() {
    ScriptedIo io;
    {
      const datafile::ScopedFileIo scoped(io);
      EXPECT_EQ(RunSeries(path_), 0) << StaLastError();
    }
    testing::WriteContents(path_, before_);
    return io.journal();
  }

  TempFolder folder_;
  std::string name_ = std::string("design") + GetParam();
  std::string path_ = folder_.File(name_);
  Contents before_ = DesignFile();
  Contents after_ = AfterSeries(before_);
};

INSTANTIATE_TEST_SUITE_P(EachFormat, AtomicWriteTest,
                         ::testing::ValuesIn(testing::EveryExtension()), testing::ExtensionName);

TEST_P(AtomicWriteTest, CloseWritesInOrderAndSyncsTheFolder) {
  ScriptedIo io;
  {
    const datafile::ScopedFileIo scoped(io);
    ASSERT_EQ(RunSeries(path_), 0) << StaLastError();
  }
  // The new file is written in as many pieces as its format makes, and in no fewer than two.
  std::vector<std::string> journal = io.journal();
  ASSERT_GE(journal.size(), 5u);
  EXPECT_THAT(std::vector(journal.end() - 3, journal.end()), ElementsAre("sync", "rename", "sync"));
  journal.resize(journal.size() - 3);
  EXPECT_THAT(journal, Each("write"));
  EXPECT_EQ(testing::ReadContents(path_), after_);
  EXPECT_THAT(folder_.Entries(), ElementsAre(name_)) << "no temporary file is left";
}

// Each writing call of the close fails in turn: the failure is reported and the file is whole.
TEST_P(AtomicWriteTest, FailureAtAnyWriteIsReportedAndLeavesAWholeFile) {
  const auto calls = static_cast<int>(CloseJournal().size());
  for (int failing = 1; failing <= calls; ++failing) {
    ScriptedIo io;
    io.FailAt(failing, EIO);
    StaStatus status = 0;
    {
      const datafile::ScopedFileIo scoped(io);
      status = RunSeries(path_);
    }
    ASSERT_NE(status, 0) << "writing call " << failing;
    EXPECT_EQ(StaLastFailure(), StaFailure::Io);
    EXPECT_THAT(StaLastError(), HasSubstr("nem sikerült"));
    // Until the rename has succeeded the old file stays; the folder's sync comes after it.
    EXPECT_EQ(testing::ReadContents(path_), failing < calls ? before_ : after_) << failing;
    EXPECT_THAT(folder_.Entries(), ElementsAre(name_));
    testing::WriteContents(path_, before_);
  }
}

// The process is killed at each writing call of the close in turn, a write left half done.
TEST_P(AtomicWriteTest, KilledInTheMiddleLeavesTheOldFileOrTheNew) {
  const auto calls = static_cast<int>(CloseJournal().size());
  for (int dying = 1; dying <= calls; ++dying) {
    testing::WriteContents(path_, before_);
    testing::RunInChild([&] {
      ScriptedIo io;
      io.DieAt(dying);
      const datafile::ScopedFileIo scoped(io);
      return RunSeries(path_);
    });
    ExpectOldOrNew("killed at writing call " + std::to_string(dying));
  }
}

TEST_P(AtomicWriteTest, FullDiskIsReported) {
  ScriptedIo io;
  io.FailAt(2, ENOSPC);
  const datafile::ScopedFileIo scoped(io);
  EXPECT_NE(RunSeries(path_), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::Io);
  EXPECT_EQ(StaLastError(), "A fájl írása nem sikerült: megtelt a lemez.");
}

// A file that appears at the new file's name just before the rename is named as such, not as a
// file that another program holds open.
TEST_P(AtomicWriteTest, ANameTakenMeanwhileIsNotCalledLocked) {
  const std::string fresh = folder_.File(std::string("new") + GetParam());
  ScriptedIo counting;
  {
    const datafile::ScopedFileIo scoped(counting);
    StaCloseFile(StaCreateFile(1, 1, folder_.File(std::string("probe") + GetParam()).c_str()));
  }
  const auto& journal = counting.journal();
  const auto rename = std::find(journal.begin(), journal.end(), "rename");
  ASSERT_NE(rename, journal.end());
  ScriptedIo io;
  io.FailAt(static_cast<int>(rename - journal.begin()) + 1, EEXIST);
  const datafile::ScopedFileIo scoped(io);
  EXPECT_EQ(StaCreateFile(1, 1, fresh.c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::Io);
  EXPECT_EQ(StaLastError(),
            "A fájl írása nem sikerült: közben egy másik fájl jött létre ugyanezen a néven.");
}

// A data file reached through a symbolic link: a whole-file write changes the link's target in
// the target's folder, and the link stays a link.
TEST_P(AtomicWriteTest, ALinkedFileIsReplacedThroughItsLink) {
  const std::string link = folder_.File(std::string("link") + GetParam());
  ASSERT_EQ(::mkdir(folder_.File("elsewhere").c_str(), 0777), 0);
  const std::string target = folder_.File("elsewhere/" + name_);
  ASSERT_EQ(::rename(path_.c_str(), target.c_str()), 0);
  ASSERT_EQ(::symlink(("elsewhere/" + name_).c_str(), link.c_str()), 0);

  ASSERT_EQ(RunSeries(link), 0) << StaLastError();
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(testing::ReadContents(target), after_);
  EXPECT_THAT(folder_.Entries(), ElementsAre("elsewhere", std::string("link") + GetParam()));

  const StaHandle created = StaCreateFile(2, 0, link.c_str());
  ASSERT_NE(created, 0) << StaLastError();
  StaCloseFile(created);
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(testing::ReadContents(target).names, (std::vector<std::string>{"VAR1", "VAR2"}));
}

TEST_P(AtomicWriteTest, FolderWithoutWritePermissionIsReported) {
  ScriptedIo io;
  io.FailCreating(EACCES);
  {
    const datafile::ScopedFileIo scoped(io);
    EXPECT_NE(RunSeries(path_), 0);
    EXPECT_THAT(StaLastError(), HasSubstr("nincs hozzá jogosultság"));
    EXPECT_EQ(StaCreateFile(1, 1, folder_.File("new.sta").c_str()), 0);
    EXPECT_EQ(StaLastFailure(), StaFailure::Io);
  }
  EXPECT_EQ(testing::ReadContents(path_), before_);
}

TEST_P(AtomicWriteTest, CreateThatFailsLeavesNothingOrTheOldFile) {
  const std::string fresh = folder_.File(std::string("fresh") + GetParam());
  for (const std::string& target : {fresh, path_}) {
    for (int failing = 1; failing <= 3; ++failing) {
      ScriptedIo io;
      io.FailAt(failing, EIO);
      const datafile::ScopedFileIo scoped(io);
      EXPECT_EQ(StaCreateFile(2, 1, target.c_str()), 0) << target << " " << failing;
      EXPECT_THAT(folder_.Entries(), ElementsAre(name_)) << target << " " << failing;
    }
  }
  EXPECT_EQ(testing::ReadContents(path_), before_);
}

// Runs `attempt` where permissions bind: in a child process, which gives up root if it has it.
int WithoutPrivileges(const std::function<int()>& attempt) {
  constexpr uid_t kNobody = 65534;
  return testing::RunInChild([&] {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return 99;
    return attempt();
  });
}

constexpr int kReportedAsIo = 0;

// The file opens; the close that writes the series fails and says so.
int SeriesFailure(const std::string& path) {
  const StaStatus status = RunSeries(path);
  if (status == 0) return 1;
  if (status == -1) return 2;
  return StaLastFailure() == StaFailure::Io ? kReportedAsIo : 3;
}

TEST_P(AtomicWriteTest, ReadOnlyFileAndFolderAreReported) {
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  EXPECT_EQ(WithoutPrivileges([&] { return SeriesFailure(path_); }), kReportedAsIo);
  ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0555), 0);
  EXPECT_EQ(WithoutPrivileges([&] { return SeriesFailure(path_); }), kReportedAsIo);
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  EXPECT_EQ(testing::ReadContents(path_), before_);
}

TEST_P(AtomicWriteTest, ReplacementKeepsTheFilesPermissions) {
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  ASSERT_EQ(RunSeries(path_), 0);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace meresszim
