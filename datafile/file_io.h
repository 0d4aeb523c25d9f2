#pragma once
// The system calls that the data-file library makes, behind one interface, so that a test can
// count them or make them fail (a full disk, a failing disk, a crash in the middle of a write).
// Each call answers as the POSIX call does: -1 with errno set on failure.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace meresszim::datafile {

class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual int Close(int fd);
  // flock(fd, LOCK_EX | LOCK_NB): the lock belongs to the open file, not to the process.
  virtual int Lock(int fd);
  virtual int Stat(int fd, struct stat& info);
  virtual int StatPath(const std::string& path, struct stat& info);
  virtual int ChangeMode(int fd, mode_t mode);
  virtual ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset);
  virtual ssize_t WriteAt(int fd, const void* buffer, std::size_t size, off_t offset);
  virtual int Truncate(int fd, off_t length);
  // fdatasync for a file, fsync for a folder.
  virtual int SyncData(int fd);
  virtual int SyncFolder(int fd);
  // With replace false the rename fails (EEXIST) when `to` exists.
  virtual int Rename(const std::string& from, const std::string& to, bool replace);
  virtual int Unlink(const std::string& path);
};

// The calls in use: the system's, unless a test has put its own in place.
FileIo& Io();

// Routes the library's system calls through `io` while it lives; for tests.
class ScopedFileIo {
 public:
  explicit ScopedFileIo(FileIo& io);
  ~ScopedFileIo();
  ScopedFileIo(const ScopedFileIo&) = delete;
  ScopedFileIo& operator=(const ScopedFileIo&) = delete;

 private:
  FileIo* previous_;
};

}  // namespace meresszim::datafile
