#include "text/exact_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace meresszim {

#if defined(__cpp_lib_to_chars)

std::string ShortestText(double value) {
  char text[32];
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

namespace c_library {
namespace {

std::string Printed(const char* format, int precision, double value) {
  char text[400];
  const int length = std::snprintf(text, sizeof text, format, precision, value);
  return std::string(text, static_cast<std::size_t>(length));
}

// The significant digits of a finite non-zero magnitude, without trailing zeros, and the
// decimal exponent of the first one.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// The magnitude rounded to `count` significant digits, as d.ddde±x.
std::string InDigits(double magnitude, int count) { return Printed("%.*e", count - 1, magnitude); }

bool ReadsBack(const std::string& text, double magnitude) {
  return std::strtod(text.c_str(), nullptr) == magnitude;
}

// The 16-digit text d.ddd…e±x moved one unit in its last digit toward the magnitude; unchanged
// when that would change its number of digits (such a decimal has fewer digits, tried before).
std::string TowardMagnitude(const std::string& text, double magnitude) {
  const std::size_t e = text.find('e');
  const std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  const std::uint64_t nearest = std::stoull(digits);
  const std::uint64_t next =
      std::strtod(text.c_str(), nullptr) > magnitude ? nearest - 1 : nearest + 1;
  const std::string moved = std::to_string(next);
  if (moved.size() != digits.size()) return text;
  return moved.substr(0, 1) + '.' + moved.substr(1) + text.substr(e);
}

// The fewest digits that read back to the magnitude: at most 17 are ever needed. Decimals of up
// to 15 digits lie further apart than a double's rounding interval is wide, so when some length
// up to 15 reads back, every longer one up to 15 does too: the fewest are found by halving, and a
// magnitude that 15 digits miss needs 16 or 17. At 16 digits the nearest decimal can miss a
// rounding interval (one narrower below a power of two) that its neighbour toward the magnitude
// hits, which is then the shortest text. A series file's every number is written so, and
// trying each length in turn made that the slowest part of a series in the browser.
Digits ShortestDigits(double magnitude) {
  std::string text = InDigits(magnitude, 15);
  if (!ReadsBack(text, magnitude)) {
    text = InDigits(magnitude, 16);
    if (!ReadsBack(text, magnitude)) {
      const std::string neighbour = TowardMagnitude(text, magnitude);
      text = ReadsBack(neighbour, magnitude) ? neighbour : InDigits(magnitude, 17);
    }
  } else {
    int fewest = 1;
    int enough = 15;  // the shortest length known to read back, whose text is kept
    while (fewest < enough) {
      const int middle = (fewest + enough) / 2;
      std::string shorter = InDigits(magnitude, middle);
      if (ReadsBack(shorter, magnitude)) {
        enough = middle;
        text = std::move(shorter);
      } else {
        fewest = middle + 1;
      }
    }
  }
  const std::size_t e = text.find('e');
  Digits out;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') out.digits += text[i];
  }
  out.digits.erase(out.digits.find_last_not_of('0') + 1);
  out.exponent = std::atoi(text.c_str() + e + 1);
  return out;
}

std::string ExponentForm(const Digits& d) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
  const int magnitude = std::abs(d.exponent);
  text += d.exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

// Whole numbers longer than their digits are written with their exact digits, as charconv does.
std::string FixedForm(const Digits& d, double magnitude) {
  const auto length = static_cast<int>(d.digits.size());
  if (d.exponent < 0) return "0." + std::string(-d.exponent - 1, '0') + d.digits;
  if (d.exponent + 1 >= length) return Printed("%.*f", 0, magnitude);
  return d.digits.substr(0, d.exponent + 1) + '.' + d.digits.substr(d.exponent + 1);
}

}  // namespace

std::string ShortestText(double value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0.0) return sign + "0";
  const double magnitude = std::fabs(value);
  const Digits digits = ShortestDigits(magnitude);
  const std::string exponentForm = ExponentForm(digits);
  const std::string fixedForm = FixedForm(digits, magnitude);
  return sign + (fixedForm.size() <= exponentForm.size() ? fixedForm : exponentForm);
}

std::string RoundedText(double value, Notation notation, int precision) {
  return Printed(notation == Notation::General ? "%.*g" : "%.*e", precision, value);
}

std::optional<double> NumberOfText(std::string_view text) {
  // strtod also takes blanks, a plus and hexadecimal digits, which the accepted form does not.
  if (text.empty() || text.front() == '+' || text.find_first_of(" \t\n\v\f\rxXpP") != text.npos) {
    return std::nullopt;
  }
  const std::string whole(text);
  char* stop = nullptr;
  errno = 0;
  const double value = std::strtod(whole.c_str(), &stop);
  if (stop != whole.c_str() + whole.size()) return std::nullopt;
  if (errno == ERANGE && (value == 0.0 || std::isinf(value))) return std::nullopt;
  return value;
}

}  // namespace c_library
}  // namespace meresszim
