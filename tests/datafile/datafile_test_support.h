#pragma once
// Helpers of the data-file tests: a fresh folder per test, whole-file reads and writes, the
// contents of a data file as read through the library, and system calls that a test can count,
// make fail or end the process at.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/file_io.h"
#include "datafile/sta.h"

namespace meresszim::testing {

// A new empty folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // A copy of `source` under its own name in the folder. A test opens a shared fixture through
  // its copy: opening a data file locks it, and the tests run side by side.
  std::string CopyOf(const std::string& source) const;
  // The names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The extension of every format that new files are made in (datafile/file_formats.h), for the
// tests that run once per format.
std::vector<std::string> EveryExtension();
// The name of such a test's case: its extension without the dot.
std::string ExtensionName(const ::testing::TestParamInfo<std::string>& info);

// A blank cell in Contents.
inline constexpr double kBlank = std::numeric_limits<double>::quiet_NaN();

// What a data file holds, read through the library; blank cells as NaN, compared as blank.
struct Contents {
  std::vector<std::string> names;
  std::vector<std::vector<double>> cases;
  bool operator==(const Contents& other) const;
};
std::string Describe(const Contents& contents);

// The contents of an open file.
Contents ReadContents(StaHandle file);
// Opens, reads and closes; fails the test when the file does not open.
Contents ReadContents(const std::string& path);
// Whether a file of the format of `extension` reads blank cases at its end as cases: a .csv file
// cannot tell its own from the empty rows a spreadsheet leaves behind, and reads neither.
bool ReadsTrailingBlankCases(std::string_view extension);
// What a file written with `contents` in the format of `extension` reads back as.
Contents AsReadFrom(Contents contents, std::string_view extension);
// Writes `contents` as a new file at path through the library and closes it.
void WriteContents(const std::string& path, const Contents& contents);

// Runs `child` in a forked process and returns its exit status (-1 when it did not exit).
int RunInChild(const std::function<int()>& child);

// The library's system calls, counted; the writing ones (writes, syncs, renames, truncations)
// are numbered from 1 in the order they come, and one of them can be made to fail or to end the
// process with SIGKILL (`tear`: a write first puts down the first half of its bytes, as a power
// cut may leave it).
class ScriptedIo : public datafile::FileIo {
 public:
  struct Counts {
    int writes = 0;
    int syncs = 0;
    int renames = 0;
    int reads = 0;
    std::uint64_t bytesWritten = 0;
  };

  void FailAt(int writingCall, int error);
  void DieAt(int writingCall, bool tear = true);
  // Creating files fails with `error`, as in a folder without write permission.
  void FailCreating(int error);
  // Runs `hook` once, just before the next lock is taken.
  void BeforeNextLock(std::function<void()> hook);

  const Counts& counts() const { return counts_; }
  int writingCalls() const { return writingCalls_; }
  // "write", "sync", "rename", "truncate", one per writing call.
  const std::vector<std::string>& journal() const { return journal_; }
  void Reset();

  int Open(const std::string& path, int flags, mode_t mode) override;
  int Lock(int fd) override;
  ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset) override;
  ssize_t WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) override;
  int Truncate(int fd, off_t length) override;
  int SyncData(int fd) override;
  int SyncFolder(int fd) override;
  int Rename(const std::string& from, const std::string& to, bool replace) override;

 private:
  // Numbers a writing call; false when it is to fail (errno set).
  bool Proceed(const char* what, const void* buffer = nullptr, std::size_t size = 0, int fd = -1,
               off_t offset = 0);

  Counts counts_;
  int writingCalls_ = 0;
  int failAt_ = 0;
  int failError_ = 0;
  int dieAt_ = 0;
  bool tear_ = true;
  int createError_ = 0;
  std::function<void()> beforeLock_;
  std::vector<std::string> journal_;
};

}  // namespace meresszim::testing
