#pragma once
// A field of the .csv tables that class mode writes (the handout, the log).

#include <string>

namespace meresszim {

// The text, in quotes when it holds the separator, a quote or a line end.
inline std::string CsvField(const std::string& text, char separator) {
  if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace meresszim
