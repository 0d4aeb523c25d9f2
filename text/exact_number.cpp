/*
 * Converts through std::to_chars and std::from_chars where the library's feature macro is defined,
 * and otherwise passes each call on to c_library, so callers see one interface.
 */
#include "text/exact_number.h"

#include <charconv>
#include <system_error>

namespace meresszim {

#if defined(__cpp_lib_to_chars)

std::string ShortestText(double value) {
  char text[32];
  // to_chars writes no terminating zero; its ptr marks the end of the text.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string RoundedText(double value, Notation notation, int precision) {
  char text[400];
  const auto format =
      notation == Notation::General ? std::chars_format::general : std::chars_format::scientific;
  return std::string(text, std::to_chars(text, text + sizeof text, value, format, precision).ptr);
}

std::optional<double> NumberOfText(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "1.5x" leaves stop before end and
  // gives nothing.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

#else

std::string ShortestText(double value) { return c_library::ShortestText(value); }

std::string RoundedText(double value, Notation notation, int precision) {
  return c_library::RoundedText(value, notation, precision);
}

std::optional<double> NumberOfText(std::string_view text) { return c_library::NumberOfText(text); }

#endif

}  // namespace meresszim
