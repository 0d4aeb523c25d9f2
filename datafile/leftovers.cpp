/*
 * Scans the data file's folder for names of the shape that TemporaryPathFor makes, takes the
 * process number out of each and unlinks the file when no such process exists. In doubt a file is
 * kept.
 */
#include "datafile/leftovers.h"

#include <dirent.h>
#include <signal.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "datafile/file_io.h"
#include "datafile/file_ops.h"

namespace meresszim::datafile {
namespace {

// The temporary name keeps this much of the data file's name (see TemporaryPathFor).
constexpr std::size_t kKeptNameLength = 200;

// The process number in a temporary file's name ".NAME.PID.N.tmp", or nothing for another name.
std::optional<pid_t> WriterOf(std::string_view entry, std::string_view name) {
  name = name.substr(0, kKeptNameLength);
  constexpr std::string_view kEnding = ".tmp";
  // The length check comes first so that the prefix and the ending cannot share a dot. For a.sta,
  // ".a.sta.4711.0.tmp" passes and is cut to "4711.0"; ".a.sta.tmp" has 10 bytes, fewer than 5 + 2
  // + 4, and is refused.
  if (entry.size() < name.size() + 2 + kEnding.size() || !entry.starts_with('.') ||
      !entry.substr(1).starts_with(name) || !entry.substr(1 + name.size()).starts_with('.') ||
      !entry.ends_with(kEnding)) {
    return std::nullopt;
  }
  entry.remove_prefix(name.size() + 2);
  entry.remove_suffix(kEnding.size());
  pid_t pid = 0;
  const auto [afterPid, error] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
  // Zero and negative numbers are refused because kill would take them as process groups.
  if (error != std::errc() || pid <= 0 || afterPid == entry.data() + entry.size() ||
      *afterPid != '.') {
    return std::nullopt;
  }
  unsigned counter = 0;
  const char* end = entry.data() + entry.size();
  const auto [afterCounter, counterError] = std::from_chars(afterPid + 1, end, counter);
  if (counterError != std::errc() || afterCounter != end) return std::nullopt;
  return pid;
}

// Signal 0 only asks whether the process exists. EPERM means that it runs under another user, so
// only ESRCH counts as gone.
bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void RemoveLeftovers(const std::string& path) {
  const PathParts parts = SplitPath(path);
  const std::string folder = parts.folder.empty() ? "." : parts.folder;
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::optional<pid_t> writer = WriterOf(entry->d_name, parts.name);
    if (writer && ProcessIsGone(*writer)) Io().Unlink(parts.folder + entry->d_name);
  }
}

}  // namespace meresszim::datafile
