/*
 * Supplies the data file tests with temporary folders, raw bytes of files, whole tables, and file
 * operations that fail or die on request. Tables travel as Contents: WriteContents creates a file
 * from one through the Sta calls, ReadContents reads one back, and AsReadFrom adjusts an expected
 * one to what its format can return. ScriptedIo passes its calls on to FileIo, but counts them and
 * first sends those that change or sync a file through Proceed, which may stop them. A death
 * scripted there kills the whole process, so such a test belongs inside RunInChild, which reports
 * it as -1.
 */
#include "tests/datafile/datafile_test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafile/file_formats.h"

namespace meresszim::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "datafile-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer. A failure is
  // only recorded here, because a constructor cannot use the ASSERT macros.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Takes the error that remove_all would otherwise throw; an exception leaving a destructor would
  // end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::CopyOf(const std::string& source) const {
  // The copy keeps its file name, and with it the extension.
  const std::string path = File(std::filesystem::path(source).filename().string());
  WriteBytes(path, ReadBytes(source));
  return path;
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The stream closes when the function returns, so the bytes are in the file before the caller
  // opens it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> EveryExtension() {
  std::vector<std::string> extensions;
  for (const StaFileFormat& format : StaFileFormats()) {
    // Leaves out formats in which no new file can be made.
    if (format.newFiles) extensions.emplace_back(format.extension);
  }
  return extensions;
}

std::string ExtensionName(const ::testing::TestParamInfo<std::string>& info) {
  // Drops the leading dot, which a test name may not contain: ".csv" becomes "csv".
  return info.param.substr(1);
}

namespace {

bool SameCell(double a, double b) {
  // Two blanks (NaN) count as equal, which == would deny, and 0 differs from -0, which == would
  // not notice.
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

}  // namespace

bool Contents::operator==(const Contents& other) const {
  // The equal number of cases is what makes other.cases[k] valid below.
  if (names != other.names || cases.size() != other.cases.size()) return false;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    if (!std::equal(cases[k].begin(), cases[k].end(), other.cases[k].begin(), other.cases[k].end(),
                    SameCell)) {
      return false;
    }
  }
  return true;
}

std::string Describe(const Contents& contents) {
  std::ostringstream text;
  for (const std::string& name : contents.names) text << '[' << name << ']';
  text << " " << contents.cases.size() << " cases:";
  for (const auto& row : contents.cases) {
    text << " (";
    for (double cell : row) text << cell << ' ';
    text << ')';
  }
  return text.str();
}

Contents ReadContents(StaHandle file) {
  Contents contents;
  const int vars = StaGetNVars(file);
  for (int var = 1; var <= vars; ++var) {
    // Room for nine bytes of name and the closing zero.
    char name[10];
    EXPECT_EQ(StaGetVarName(file, static_cast<std::int16_t>(var), name), 0);
    contents.names.emplace_back(name);
  }
  for (std::int32_t caseNo = 1; caseNo <= StaGetNCases(file); ++caseNo) {
    std::vector<double> row(static_cast<std::size_t>(vars));
    for (int var = 1; var <= vars; ++var) {
      // Variables and cases count from 1, the row's elements from 0.
      EXPECT_EQ(StaGetData(file, static_cast<std::int16_t>(var), caseNo, &row[var - 1]), 0);
    }
    contents.cases.push_back(std::move(row));
  }
  return contents;
}

Contents ReadContents(const std::string& path) {
  const StaHandle file = StaOpenFile(path.c_str());
  EXPECT_NE(file, 0) << path << ": " << StaLastError();
  // EXPECT_NE does not stop the function, so a refused file yields empty contents here.
  if (file == 0) return {};
  Contents contents = ReadContents(file);
  EXPECT_EQ(StaCloseFile(file), 0) << StaLastError();
  return contents;
}

bool ReadsTrailingBlankCases(std::string_view extension) { return extension != ".csv"; }

// Takes off blank cases from the end only: for .csv, {1, 2}, {blank, blank} becomes {1, 2}, while
// a blank case between others stays.
Contents AsReadFrom(Contents contents, std::string_view extension) {
  if (ReadsTrailingBlankCases(extension)) return contents;
  const auto blank = [](const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
  };
  while (!contents.cases.empty() && blank(contents.cases.back())) contents.cases.pop_back();
  return contents;
}

// Each case needs at least as many values as there are names. A failed ASSERT leaves only this
// function; the calling test goes on.
void WriteContents(const std::string& path, const Contents& contents) {
  const auto vars = static_cast<std::int16_t>(contents.names.size());
  const auto cases = static_cast<std::int32_t>(contents.cases.size());
  const StaHandle file = StaCreateFile(vars, cases, path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  for (std::int16_t var = 1; var <= vars; ++var) {
    ASSERT_EQ(StaSetVarName(file, var, contents.names[var - 1].c_str()), 0) << StaLastError();
    for (std::int32_t caseNo = 1; caseNo <= cases; ++caseNo) {
      ASSERT_EQ(StaSetData(file, var, caseNo, contents.cases[caseNo - 1][var - 1]), 0);
    }
  }
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
}

int RunInChild(const std::function<int()>& child) {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and stream buffers copied from the parent, which would otherwise
  // run or be written twice.
  if (pid == 0) ::_exit(child());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Gives the child's exit code, or -1 if a signal ended it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Calls are numbered from 1, counted since the object was made or last Reset, not since this call.
void ScriptedIo::FailAt(int writingCall, int error) {
  failAt_ = writingCall;
  failError_ = error;
}

// With tear set, a write that dies leaves the first half of its bytes in the file.
void ScriptedIo::DieAt(int writingCall, bool tear) {
  dieAt_ = writingCall;
  tear_ = tear;
}

// An error of 0 lets files be created again.
void ScriptedIo::FailCreating(int error) { createError_ = error; }

void ScriptedIo::BeforeNextLock(std::function<void()> hook) { beforeLock_ = std::move(hook); }

// Clears the counts, journal and hook along with the scripted failures.
void ScriptedIo::Reset() { *this = ScriptedIo(); }

bool ScriptedIo::Proceed(const char* what, const void* buffer, std::size_t size, int fd,
                         off_t offset) {
  // Counted and noted before the outcome is decided, so a call that fails is in the journal too.
  ++writingCalls_;
  journal_.emplace_back(what);
  if (writingCalls_ == dieAt_) {
    // Calls FileIo directly, as the class's own WriteAt would come back here. Of 100 bytes, 50 are
    // written; calls other than writes pass no buffer and skip this. SIGKILL then ends the process
    // with no cleanup, as a crash would.
    if (buffer != nullptr && tear_) FileIo::WriteAt(fd, buffer, size / 2, offset);
    ::kill(::getpid(), SIGKILL);
  }
  if (writingCalls_ == failAt_) {
    errno = failError_;
    return false;
  }
  return true;
}

int ScriptedIo::Open(const std::string& path, int flags, mode_t mode) {
  // Only opening with O_CREAT can fail by script, and it does not count as a writing call.
  if ((flags & O_CREAT) != 0 && createError_ != 0) {
    errno = createError_;
    return -1;
  }
  return FileIo::Open(path, flags, mode);
}

int ScriptedIo::Lock(int fd) {
  // The hook runs before the lock is requested and is removed first, so it runs once even if it
  // leads to another Lock.
  if (beforeLock_) std::exchange(beforeLock_, nullptr)();
  return FileIo::Lock(fd);
}

ssize_t ScriptedIo::ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
  // Reads bypass Proceed and so do not shift the numbers given to FailAt and DieAt.
  ++counts_.reads;
  return FileIo::ReadAt(fd, buffer, size, offset);
}

ssize_t ScriptedIo::WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) {
  ++counts_.writes;
  // Adds the size asked for, even if the write then fails.
  counts_.bytesWritten += size;
  if (!Proceed("write", buffer, size, fd, offset)) return -1;
  return FileIo::WriteAt(fd, buffer, size, offset);
}

int ScriptedIo::Truncate(int fd, off_t length) {
  if (!Proceed("truncate")) return -1;
  return FileIo::Truncate(fd, length);
}

int ScriptedIo::SyncData(int fd) {
  ++counts_.syncs;
  if (!Proceed("sync")) return -1;
  return FileIo::SyncData(fd);
}

int ScriptedIo::SyncFolder(int fd) {
  // Shares its count and journal word with SyncData, so the two cannot be told apart there.
  ++counts_.syncs;
  if (!Proceed("sync")) return -1;
  return FileIo::SyncFolder(fd);
}

int ScriptedIo::Rename(const std::string& from, const std::string& to, bool replace) {
  ++counts_.renames;
  if (!Proceed("rename")) return -1;
  return FileIo::Rename(from, to, replace);
}

}  // namespace meresszim::testing
