#pragma once
// File steps built on the system calls of datafile/file_io.h: whole reads and writes, the lock
// that keeps a data file to one open handle, and the atomic replacement of a file's content.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/byte_sink.h"
#include "datafile/failure.h"

namespace meresszim::datafile {

// Owns a file descriptor; closing it releases the lock taken on it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release();

 private:
  int fd_ = -1;
};

struct LockedFile {
  UniqueFd fd;  // not valid when the file does not exist and that was allowed
  bool readOnly = false;
  mode_t mode = 0;
  std::uint64_t length = 0;
};

// Opens path for reading and writing (for reading only when its permissions allow no more) and
// locks it. Fails with StaFailure::Locked while another open file of any process holds the lock,
// or a spreadsheet has the file open (datafile/owner_file.h).
// A missing file is a failure unless `missingIsFine`, which gives a LockedFile without an fd.
// The lock is held on the file that the path names when the call returns: a file replaced
// between the open and the lock is opened again.
Outcome<LockedFile> OpenLocked(const std::string& path, bool missingIsFine = false);

// A path's folder, with its final slash ("" for a bare name).
std::string FolderOf(std::string_view path);

// A path's folder (FolderOf) and the name after it.
struct PathParts {
  std::string folder;
  std::string name;
};
PathParts SplitPath(const std::string& path);

// The file that path names, through any symbolic links (path itself when it is none).
std::string FollowLinks(const std::string& path);

// Read or write exactly size bytes at offset; a file shorter than that is a failure.
MaybeFailure ReadExactly(int fd, void* buffer, std::size_t size, std::uint64_t offset);
MaybeFailure WriteExactly(int fd, std::string_view bytes, std::uint64_t offset);
MaybeFailure SyncData(int fd);

struct Replacement {
  UniqueFd fd;              // the new file, open for writing and locked
  MaybeFailure folderSync;  // a failure to sync the folder: the new content is in place but a crash
                            // might still bring the old one back
};

// Makes what `write` hands on the content of path, all or nothing: writes a temporary file in the
// same folder, locks and syncs it, renames it over path and syncs the folder. Until the rename
// path keeps its old content; after a failure, of the writing or of `write` itself, the temporary
// file is gone. With `mustBeNew` the rename fails when a file has appeared at path meanwhile.
// `mode` keeps the permissions of a replaced file. When path is a symbolic link, its target is
// replaced and the link is left as it is.
Outcome<Replacement> ReplaceFile(const std::string& path, const FileWriter& write,
                                 std::optional<mode_t> mode, bool mustBeNew);
// The same with `bytes` as the content.
Outcome<Replacement> ReplaceFile(const std::string& path, std::string_view bytes,
                                 std::optional<mode_t> mode, bool mustBeNew);

}  // namespace meresszim::datafile
