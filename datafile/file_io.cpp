/*
 * Passes file operations straight to the system calls, whose results and errno reach the caller
 * unchanged. Io() gives the object in force: the system one, or the one that a living ScopedFileIo
 * has put in its place.
 */
#include "datafile/file_io.h"

#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace meresszim::datafile {
namespace {

FileIo& SystemIo() {
  static FileIo io;
  return io;
}

// Not owned; null selects the system object.
FileIo* current = nullptr;

}  // namespace

// Close-on-exec keeps a started program from inheriting the descriptor, and with it the lock.
int FileIo::Open(const std::string& path, int flags, mode_t mode) {
  return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

int FileIo::Close(int fd) { return ::close(fd); }

// Fails at once instead of waiting. The lock belongs to the opened description, so a second open
// within this process is refused too.
int FileIo::Lock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

int FileIo::Stat(int fd, struct stat& info) { return ::fstat(fd, &info); }

int FileIo::StatPath(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info);
}

int FileIo::ChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }

ssize_t FileIo::ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}

ssize_t FileIo::WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) {
  return ::pwrite(fd, buffer, size, offset);
}

int FileIo::Truncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int FileIo::SyncData(int fd) { return ::fdatasync(fd); }

int FileIo::SyncFolder(int fd) { return ::fsync(fd); }

int FileIo::Rename(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str());
  // The kernel checks and renames in one step, failing with EEXIST when the target exists.
  const int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  // A file system that cannot refuse to replace: the caller's own check has to do.
  if (result != 0 && (errno == EINVAL || errno == ENOSYS))
    return ::rename(from.c_str(), to.c_str());
  return result;
}

int FileIo::Unlink(const std::string& path) { return ::unlink(path.c_str()); }

FileIo& Io() { return current != nullptr ? *current : SystemIo(); }

ScopedFileIo::ScopedFileIo(FileIo& io) : previous_(current) { current = &io; }

// Restoring the previous object lets scopes nest, provided they end in reverse order.
ScopedFileIo::~ScopedFileIo() { current = previous_; }

}  // namespace meresszim::datafile
