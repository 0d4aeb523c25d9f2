#include "datafile/owner_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "datafile/file_io.h"
#include "datafile/file_ops.h"
#include "datafile/text_encoding.h"

namespace meresszim::datafile {
namespace {

// Either program writes fewer bytes than this into its owner file.
constexpr std::size_t kOwnerFileBytes = 512;
// A user's name longer than this is cut in the message.
constexpr std::size_t kMaxUserBytes = 64;

// LibreOffice: one line "Full Name,login,host,date,settings;" in UTF-8, a '\' before a ',', ';'
// or '\' that belongs to a field. The full name, or the login when the user gave none.
std::string LibreOfficeUser(std::string_view bytes) {
  std::array<std::string, 2> fields;
  std::size_t field = 0;
  for (std::size_t at = 0; at < bytes.size() && field < fields.size(); ++at) {
    const char c = bytes[at];
    if (c == ';') break;
    if (c == ',') {
      ++field;
    } else if (c == '\\' && at + 1 < bytes.size()) {
      fields[field] += bytes[++at];
    } else {
      fields[field] += c;
    }
  }
  return fields[0].empty() ? fields[1] : fields[0];
}

// Excel: the length of the user's name in the first byte, the name after it in the system's
// code page.
std::string ExcelUser(std::string_view bytes) {
  if (bytes.empty()) return {};
  const std::size_t length = static_cast<unsigned char>(bytes[0]);
  if (length + 1 > bytes.size()) return {};
  return std::string(bytes.substr(1, length));
}

struct OwnerKind {
  const char* program;  // with its article, as the message puts it
  const char* prefix;   // of the owner file's name, before the data file's name
  const char* suffix;   // after it
  std::string (*user)(std::string_view bytes);
};

constexpr std::array<OwnerKind, 2> kOwnerKinds = {{
    {"a LibreOffice", ".~lock.", "#", LibreOfficeUser},
    {"az Excel", "~$", "", ExcelUser},
}};

// The user's name fit for one line of a message, or nothing when the file holds none such.
std::string Shown(std::string name) {
  if (!IsUtf8(name)) name = Windows1250ToUtf8(name).value_or("");
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (control) return {};
  return std::string(Utf8Prefix(name, kMaxUserBytes));
}

// The user the owner file names; nothing when it cannot be read.
std::string OwnerOf(const std::string& ownerPath, const OwnerKind& kind) {
  UniqueFd fd(Io().Open(ownerPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
  if (!fd) return {};
  std::string bytes(kOwnerFileBytes, '\0');
  const ssize_t got = Io().ReadAt(fd.get(), bytes.data(), bytes.size(), 0);
  if (got <= 0) return {};
  bytes.resize(static_cast<std::size_t>(got));
  return Shown(kind.user(bytes));
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return Io().StatPath(path, info) == 0 && S_ISREG(info.st_mode);
}

Failure OpenInSpreadsheet(const OwnerKind& kind, const std::string& user,
                          const std::string& ownerName) {
  const std::string program = kind.program;
  const std::string by = user.empty() ? "" : " (felhasználó: " + user + ")";
  return {StaFailure::Locked,
          "Az adatfájl nyitva van " + program + " programban" + by +
              ". Előbb zárja be az adatfájlt " + program +
              " programban. Ha az a program már nem fut, törölje az adatfájl mellől a „" +
              ownerName + "” fájlt."};
}

MaybeFailure RefuseBeside(const std::string& path) {
  const PathParts parts = SplitPath(path);
  for (const OwnerKind& kind : kOwnerKinds) {
    const std::string ownerName = kind.prefix + parts.name + kind.suffix;
    const std::string ownerPath = parts.folder + ownerName;
    if (IsRegularFile(ownerPath)) {
      return OpenInSpreadsheet(kind, OwnerOf(ownerPath, kind), ownerName);
    }
  }
  return std::nullopt;
}

}  // namespace

MaybeFailure RefuseIfOpenInSpreadsheet(const std::string& path) {
  if (MaybeFailure refused = RefuseBeside(path)) return refused;
  const std::string target = FollowLinks(path);
  if (target == path) return std::nullopt;
  return RefuseBeside(target);
}

}  // namespace meresszim::datafile
