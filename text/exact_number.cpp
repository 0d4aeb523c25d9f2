#include "text/exact_number.h"

#include <cerrno>
#include <cfloat>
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

// Clinger's fast path: a decimal whose digits make an integer of at most 2^53, scaled by a power
// of ten of at most 22, is the product or quotient of two doubles that hold them exactly, which
// the one rounding of that operation makes the nearest double to the decimal, as strtod's. In
// WebAssembly the C library's strtod works in 128-bit long double, emulated in software, and a
// series reads every number of its file and reads back each number it writes, several times.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static_assert(FLT_EVAL_METHOD == 0, "the fast path rounds once, to a double");
constexpr int kMostScale = 22;  // the largest power of ten above, the last that a double holds
constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
constexpr int kMostDigits = 19;      // of a decimal's significant digits in 64 bits
constexpr int kMostExponent = 9999;  // beyond it a decimal is far out of the fast path's reach

bool DigitAt(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// Digits with an optional point, as an integer and the power of ten of its last digit.
struct ScaledInteger {
  std::uint64_t integer = 0;
  int scale = 0;
};

// The digits with an optional point from `at` on; nothing without a digit or with more
// significant digits than 64 bits hold.
std::optional<ScaledInteger> ReadDigits(std::string_view text, std::size_t& at) {
  ScaledInteger read;
  int significant = 0;
  bool anyDigit = false;
  bool afterPoint = false;
  for (; at < text.size(); ++at) {
    if (text[at] == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!DigitAt(text, at)) break;
    anyDigit = true;
    if (afterPoint) --read.scale;
    if (read.integer == 0 && text[at] == '0') continue;
    if (++significant > kMostDigits) return std::nullopt;
    read.integer = read.integer * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (!anyDigit) return std::nullopt;
  return read;
}

// The exponent (e|E)[+|-]digits from `at` on, 0 where there is none; nothing for an exponent
// without digits or beyond kMostExponent.
std::optional<int> ReadExponent(std::string_view text, std::size_t& at) {
  if (at == text.size() || (text[at] != 'e' && text[at] != 'E')) return 0;
  ++at;
  const bool below = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  if (!DigitAt(text, at)) return std::nullopt;
  int exponent = 0;
  for (; DigitAt(text, at); ++at) {
    exponent = exponent * 10 + (text[at] - '0');
    if (exponent > kMostExponent) return std::nullopt;
  }
  return below ? -exponent : exponent;
}

// The decimal of [-]digits[.digits][(e|E)[+|-]digits], when the fast path reads it.
std::optional<double> QuicklyRead(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) ++at;
  const std::optional<ScaledInteger> digits = ReadDigits(text, at);
  if (!digits) return std::nullopt;
  const std::optional<int> exponent = ReadExponent(text, at);
  if (!exponent) return std::nullopt;
  const int scale = digits->scale + *exponent;
  if (at != text.size() || digits->integer > kExactIntegers || scale < -kMostScale ||
      scale > kMostScale) {
    return std::nullopt;
  }
  const auto exact = static_cast<double>(digits->integer);
  const double value =
      scale < 0 ? exact / kExactPowersOfTen[-scale] : exact * kExactPowersOfTen[scale];
  return negative ? -value : value;
}

// The double nearest to the decimal text that strtod reads whole.
double Read(const std::string& text) {
  if (const std::optional<double> quick = QuicklyRead(text)) return *quick;
  return std::strtod(text.c_str(), nullptr);
}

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

constexpr double kFifteenDigits = 1e15;

// The digits of a magnitude that a decimal of at most 15 digits, at most 22 of them after the
// point, reads back to, found without the C library: at each scale from the point down, the
// magnitude's nearest integer there, when it reads back (the fast path's one rounding). Such
// decimals lie further apart than the magnitude's rounding interval is wide, so the nearest is
// the only one at its scale, and the first scale that has one has the fewest digits. The
// numbers of a design file mostly have few digits. Nothing for any other magnitude.
std::optional<Digits> FewDigits(double magnitude) {
  for (int scale = 0; scale <= kMostScale; ++scale) {
    const double integer = std::nearbyint(magnitude * kExactPowersOfTen[scale]);
    if (integer >= kFifteenDigits) return std::nullopt;
    if (integer / kExactPowersOfTen[scale] != magnitude) continue;
    Digits out{std::to_string(static_cast<std::uint64_t>(integer))};
    out.exponent = static_cast<int>(out.digits.size()) - 1 - scale;
    out.digits.erase(out.digits.find_last_not_of('0') + 1);
    return out;
  }
  return std::nullopt;
}

// The magnitude rounded to `count` significant digits, as d.ddde±x.
std::string InDigits(double magnitude, int count) { return Printed("%.*e", count - 1, magnitude); }

bool ReadsBack(const std::string& text, double magnitude) { return Read(text) == magnitude; }

// The 16-digit text d.ddd…e±x moved one unit in its last digit toward the magnitude; unchanged
// when that would change its number of digits (such a decimal has fewer digits, tried before).
std::string TowardMagnitude(const std::string& text, double magnitude) {
  const std::size_t e = text.find('e');
  const std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  const std::uint64_t nearest = std::stoull(digits);
  const std::uint64_t next = Read(text) > magnitude ? nearest - 1 : nearest + 1;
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
  if (std::optional<Digits> few = FewDigits(magnitude)) return *std::move(few);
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
  if (d.exponent + 1 >= length) {
    // A whole number below 2^53 is the number its digits read as.
    if (magnitude < static_cast<double>(kExactIntegers)) {
      return std::to_string(static_cast<std::uint64_t>(magnitude));
    }
    return Printed("%.*f", 0, magnitude);
  }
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
  if (const std::optional<double> quick = QuicklyRead(text)) return quick;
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
