#include "model/dot_number.h"

#include <charconv>

namespace meresszim {

std::string DotNumber(double value, int significantDigits) {
  if (value == 0.0) return "0";
  char buffer[64];
  char* const last = buffer + sizeof buffer;
  const auto end =
      significantDigits > 0
          ? std::to_chars(buffer, last, value, std::chars_format::general, significantDigits)
          : std::to_chars(buffer, last, value);
  return std::string(buffer, end.ptr);
}

}  // namespace meresszim
