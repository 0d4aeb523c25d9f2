/*
 * Reads a definition file up to a size limit and, as a separate step, parses lines of the form
 * id=text into a map. Both steps report failure as an Error with a message for the user, the
 * parser's naming the line. The first bad line ends the parse, and nothing of the lines before it
 * is returned.
 */
#include "model/definition.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "model/number_text.h"
#include "text/blanks.h"
#include "text/messages.h"

namespace meresszim {
namespace {

// A definition is a few kilobytes; anything past this is not one.
constexpr std::size_t kMaxDefinitionBytes = std::size_t{1024} * 1024;

std::string LineError(int lineNumber, const std::string& what) {
  return "Hibás kísérletleírás: " + WithArticle(lineNumber) + ". sor " + what;
}

bool IsIgnoredLine(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  return text.empty() || text.front() == '#';
}

// Accepts blanks around the number but nothing else: "12a" stops short of the end, "-3" is
// negative and a number too large for int is an error. "007" and "7" are the same id.
std::optional<int> ParseId(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  int id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id < 0) return std::nullopt;
  return id;
}

Error Unreadable(const std::string& path, const std::string& why) {
  return Error{"A kísérletleírás nem olvasható, mert " + why + ": " + path};
}

Error SystemRefusal(const std::string& path, int error) {
  return Unreadable(path, text::SystemErrorText(error));
}

}  // namespace

std::optional<std::string_view> Definition::Text(int id) const {
  const auto entry = texts_.find(id);
  if (entry == texts_.end()) return std::nullopt;
  // The view refers to the stored text and must not outlive this Definition.
  return entry->second;
}

Result<Definition> ParseDefinition(std::string_view text) {
  std::map<int, std::string> texts;
  text = WithoutByteOrderMark(text);
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // npos means a last line without a line break; adding 1 to it would wrap to 0 and the loop
    // would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsIgnoredLine(line)) continue;
    const std::size_t equals = line.find('=');
    const std::optional<int> id =
        equals == std::string_view::npos ? std::nullopt : ParseId(line.substr(0, equals));
    if (!id) return Error{LineError(lineNumber, "nem „azonosító=szöveg” alakú.")};
    // Only the first "=" divides: "5=a=b" stores "a=b" under 5.
    if (!texts.emplace(*id, std::string(line.substr(equals + 1))).second) {
      return Error{LineError(lineNumber, WithArticle(*id) + " azonosítót másodszor adja meg.")};
    }
  }
  return Definition(std::move(texts));
}

Result<std::string> ReadDefinitionFile(const std::string& path) {
  // A device or a pipe could feed the reader without end; only a regular file is a definition.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return SystemRefusal(path, ENOENT);
  if (error) return SystemRefusal(path, error.value());
  if (status.type() == std::filesystem::file_type::directory) return SystemRefusal(path, EISDIR);
  if (!std::filesystem::is_regular_file(status)) {
    return Unreadable(path, "nem közönséges fájl");
  }
  // Cleared so that an older error is not reported; EIO stands in when opening sets none.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return SystemRefusal(path, errno != 0 ? errno : EIO);
  // One byte more than allowed, so that exactly 1 MiB passes and a longer file shows itself.
  std::string content(kMaxDefinitionBytes + 1, '\0');
  file.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A file shorter than the buffer sets both the end and the fail state, so failing at the end is
  // the normal case.
  if (file.bad() || (!file.eof() && !file)) return SystemRefusal(path, errno != 0 ? errno : EIO);
  content.resize(static_cast<std::size_t>(file.gcount()));
  if (content.size() > kMaxDefinitionBytes) {
    return Error{"A kísérletleírás túl nagy (legfeljebb 1 MiB lehet): " + path};
  }
  return content;
}

}  // namespace meresszim
