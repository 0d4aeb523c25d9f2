#include "classroom/roster.h"

#include <optional>
#include <set>

#include "datafile/sta.h"
#include "text/blanks.h"

namespace meresszim {
namespace {

bool IsNameVariable(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "nev" || name == "név" || name == "n\xC3\x89v";  // "nÉv" as a capital É leaves it
}

bool HoldsText(StaHandle file, std::int16_t var) {
  const std::int32_t cases = StaGetNCases(file);
  for (std::int32_t c = 1; c <= cases; ++c) {
    if (StaGetText(file, var, c)) return true;
  }
  return false;
}

std::optional<std::int16_t> NameVariable(StaHandle file) {
  const std::int16_t vars = StaGetNVars(file);
  for (std::int16_t v = 1; v <= vars; ++v) {
    if (IsNameVariable(StaGetFullVarName(file, v).value_or(""))) return v;
  }
  for (std::int16_t v = 1; v <= vars; ++v) {
    if (HoldsText(file, v)) return v;
  }
  return std::nullopt;
}

Result<std::vector<std::string>> NamesOf(StaHandle file, std::int16_t var) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  const std::int32_t cases = StaGetNCases(file);
  for (std::int32_t c = 1; c <= cases; ++c) {
    const std::string name(TrimBlanks(StaGetText(file, var, c).value_or("")));
    if (name.empty()) {
      return Error{"A névsor " + std::to_string(c) + ". esetének nincs neve."};
    }
    if (!seen.insert(name).second) return Error{"A névsorban kétszer szerepel: " + name};
    names.push_back(name);
  }
  if (names.empty()) return Error{"A névsorban nincs egy diák sem."};
  return names;
}

}  // namespace

Result<std::vector<std::string>> ReadRoster(const std::string& path) {
  const StaHandle file = StaOpenFile(path.c_str());
  if (file == 0) return Error{"A névsor nem olvasható: " + StaLastError()};
  const std::optional<std::int16_t> var = NameVariable(file);
  auto names = var ? NamesOf(file, *var)
                   : Result<std::vector<std::string>>(
                         Error{"A névsorban nincs nev (név) nevű és szöveget tartó változó sem."});
  StaCloseWithoutSaving(file);
  return names;
}

}  // namespace meresszim
