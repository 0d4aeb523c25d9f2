/*
 * Carries out opening, locking, exact reads and writes, and whole-file replacement through the
 * calls that Io() gives, and passes errno with a Hungarian name of the step to IoFailure.
 * OpenLocked yields a descriptor whose lock lasts as long as its UniqueFd. ReplaceFile resolves
 * links, creates a temporary file, locks, writes and syncs it, renames it and syncs the folder, in
 * that order, and hands back the new descriptor still locked. errno is read right after the
 * failing call, before another call can overwrite it.
 */
#include "datafile/file_ops.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "datafile/file_io.h"
#include "datafile/owner_file.h"

namespace meresszim::datafile {
namespace {

constexpr std::size_t kWritePiece = std::size_t{1} << 20;
constexpr int kOpenAttempts = 5;
constexpr int kMaxLinkHops = 40;  // as many as the system follows before it gives up (ELOOP)

const char* const kOpening = "A fájl megnyitása";
const char* const kReading = "A fájl olvasása";
const char* const kWriting = "A fájl írása";
const char* const kSyncing = "A fájl lemezre mentése";

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Sets `error` to the errno of a failed open.
UniqueFd OpenForWriting(const std::string& path, bool& readOnly, int& error) {
  UniqueFd fd(Io().Open(path, O_RDWR, 0));
  readOnly = false;
  // Only a refusal of write access is worth a second try for reading; other errors, such as
  // ENOENT, go back to the caller from the first open.
  if (!fd && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = UniqueFd(Io().Open(path, O_RDONLY, 0));
    readOnly = true;
  }
  error = errno;
  return fd;
}

// A name in the same folder that no other writer of ours picks at the same time.
std::string TemporaryPathFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const PathParts parts = SplitPath(path);
  // For /d/a.sta this gives /d/.a.sta.4711.0.tmp in process 4711. The name is cut to 200 bytes so
  // that the longer result still fits the usual 255-byte limit. WriterOf in leftovers.cpp parses
  // this shape, so both must change together.
  return parts.folder + "." + parts.name.substr(0, 200) + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

MaybeFailure SyncFolderOf(const std::string& path) {
  const std::string folderPath = FolderOf(path);
  UniqueFd folder(Io().Open(folderPath.empty() ? "." : folderPath, O_RDONLY | O_DIRECTORY, 0));
  if (!folder || Io().SyncFolder(folder.get()) != 0) return IoFailure(kSyncing, errno);
  return std::nullopt;
}

MaybeFailure WriteTemporary(int fd, const FileWriter& write, std::optional<mode_t> mode) {
  // Locked before the rename puts it under the data file's name, so that another opener finds it
  // locked from the first moment. The lock follows the open file through the rename.
  if (Io().Lock(fd) != 0) return IoFailure(kWriting, errno);
  if (mode && Io().ChangeMode(fd, *mode) != 0) return IoFailure(kWriting, errno);
  MaybeFailure failed =
      write([fd](std::string_view piece, std::uint64_t at) { return WriteExactly(fd, piece, at); });
  if (failed) return failed;
  // Synced before the rename; otherwise a crash could leave the name pointing at content that
  // never reached the disk.
  return SyncData(fd);
}

}  // namespace

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? "" : path.substr(0, slash + 1));
}

PathParts SplitPath(const std::string& path) {
  std::string folder = FolderOf(path);
  std::string name = path.substr(folder.size());
  return {std::move(folder), std::move(name)};
}

// A replacement is written in the target's folder and renamed over the target, so that a link
// stays a link and its target changes.
std::string FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path at(path);
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) break;
    const fs::path next = fs::read_symlink(at, error);
    if (error) break;
    // A relative link counts from the folder that holds the link: /a/x pointing to ../b/y gives
    // /a/../b/y.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at.string();
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) Io().Close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) Io().Close(fd_);
}

int UniqueFd::Release() { return std::exchange(fd_, -1); }

Outcome<LockedFile> OpenLocked(const std::string& path, bool missingIsFine) {
  // Each new round starts after the last round's file has been destroyed, which closes the stale
  // descriptor and drops its lock. When all five rounds find the file replaced, it is reported as
  // locked.
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    LockedFile file;
    int error = 0;
    file.fd = OpenForWriting(path, file.readOnly, error);
    if (!file.fd) {
      if (missingIsFine && error == ENOENT) return file;
      return IoFailure(kOpening, error);
    }
    if (Io().Lock(file.fd.get()) != 0) {
      if (errno == EWOULDBLOCK) return LockedFailure();
      return IoFailure(kOpening, errno);
    }
    struct stat held {};
    struct stat named {};
    if (Io().Stat(file.fd.get(), held) != 0) return IoFailure(kOpening, errno);
    if (!S_ISREG(held.st_mode)) return NotDataFile("nem közönséges fájl");
    // The holder of the lock may have replaced the file before letting go of it.
    if (Io().StatPath(path, named) == 0 && SameInode(held, named)) {
      if (MaybeFailure owned = RefuseIfOpenInSpreadsheet(path)) return *owned;
      file.mode = held.st_mode & 07777;
      file.length = static_cast<std::uint64_t>(held.st_size);
      return file;
    }
  }
  return LockedFailure();
}

MaybeFailure ReadExactly(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* at = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = Io().ReadAt(fd, at, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return IoFailure(kReading, errno);
    // Zero bytes means that the file ended before size was reached; reading on would loop for
    // ever.
    if (got == 0) return NotDataFile("a fájl olvasás közben megrövidült");
    at += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return std::nullopt;
}

MaybeFailure WriteExactly(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), kWritePiece);
    const ssize_t put = Io().WriteAt(fd, bytes.data(), piece, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes makes no progress and sets no errno, so it is reported as a full disk
    // instead of being retried without end.
    if (put <= 0) return IoFailure(kWriting, put < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(put));
    offset += static_cast<std::uint64_t>(put);
  }
  return std::nullopt;
}

MaybeFailure SyncData(int fd) {
  if (Io().SyncData(fd) != 0) return IoFailure(kSyncing, errno);
  return std::nullopt;
}

Outcome<Replacement> ReplaceFile(const std::string& named, const FileWriter& write,
                                 std::optional<mode_t> mode, bool mustBeNew) {
  const std::string path = FollowLinks(named);
  // Built from the resolved path, so that the temporary file lies in the target's own folder: a
  // rename works only within one file system.
  const std::string temporary = TemporaryPathFor(path);
  UniqueFd fd(Io().Open(temporary, O_RDWR | O_CREAT | O_EXCL, 0666));
  if (!fd) return IoFailure(kWriting, errno);
  MaybeFailure failed = WriteTemporary(fd.get(), write, mode);
  if (!failed && Io().Rename(temporary, path, !mustBeNew) != 0) {
    failed = IoFailure(kWriting, errno);
  }
  if (failed) {
    // The errno is already inside `failed`, so the unlink cannot disturb it.
    Io().Unlink(temporary);
    return *failed;
  }
  return Replacement{std::move(fd), SyncFolderOf(path)};
}

Outcome<Replacement> ReplaceFile(const std::string& path, std::string_view bytes,
                                 std::optional<mode_t> mode, bool mustBeNew) {
  return ReplaceFile(
      path, [bytes](const FileSink& sink) { return sink(bytes, 0); }, mode, mustBeNew);
}

}  // namespace meresszim::datafile
