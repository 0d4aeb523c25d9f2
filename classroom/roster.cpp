/*
 * Reads the names of a class from one variable of a data file, one case per student. ReadRoster
 * opens the file, lets NameVariable pick the variable, and NamesOf collects its texts, stopping at
 * the first blank or repeated name.
 */
#include "classroom/roster.h"

#include <optional>
#include <set>

#include "datafile/data_file.h"
#include "text/blanks.h"

namespace meresszim {
namespace {

using datafile::DataFile;

bool IsNameVariable(std::string name) {
  // Lowers ASCII letters only and leaves the bytes of accented letters alone, so "NÉV" turns into
  // "nÉv", which needs its own spelling below.
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "nev" || name == "név" || name == "n\xC3\x89v";  // "nÉv" as a capital É leaves it
}

bool HoldsText(const DataFile& file, std::int32_t var) {
  const std::int32_t cases = file.table().cases();
  for (std::int32_t c = 1; c <= cases; ++c) {
    if (file.Text(var, c)) return true;
  }
  return false;
}

std::optional<std::int32_t> NameVariable(const DataFile& file) {
  const std::int32_t vars = file.table().vars();
  for (std::int32_t v = 1; v <= vars; ++v) {
    if (IsNameVariable(file.table().Name(v))) return v;
  }
  // Reached only when no name matches; a variable counts as text as soon as one case holds some.
  for (std::int32_t v = 1; v <= vars; ++v) {
    if (HoldsText(file, v)) return v;
  }
  return std::nullopt;
}

Result<std::vector<std::string>> NamesOf(const DataFile& file, std::int32_t var) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  const std::int32_t cases = file.table().cases();
  for (std::int32_t c = 1; c <= cases; ++c) {
    // A case without text is treated as a blank name.
    const std::string name(TrimBlanks(file.Text(var, c).value_or("")));
    if (name.empty()) {
      return Error{"A névsor " + std::to_string(c) + ". esetének nincs neve."};
    }
    // Compared after trimming and with case kept: "X" and "x" are two students.
    if (!seen.insert(name).second) return Error{"A névsorban kétszer szerepel: " + name};
    names.push_back(name);
  }
  if (names.empty()) return Error{"A névsorban nincs egy diák sem."};
  return names;
}

}  // namespace

Result<std::vector<std::string>> ReadRoster(const std::string& path) {
  datafile::Outcome<DataFile> file = DataFile::Open(path);
  if (!file.ok()) return Error{"A névsor nem olvasható: " + file.failure().message};
  const std::optional<std::int32_t> var = NameVariable(file.value());
  if (!var) return Error{"A névsorban nincs nev (név) nevű és szöveget tartó változó sem."};
  return NamesOf(file.value(), *var);
}

}  // namespace meresszim
