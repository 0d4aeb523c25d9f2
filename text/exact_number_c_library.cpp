// The stand-ins for the floating-point charconv (text/exact_number.h), over the C library. In
// WebAssembly its strtod and printf work in 128-bit long double, emulated in software, and a
// series writes every number of its file in the shortest text, which means reading back each
// length tried: the decimals are worked on as integers, and the C library asked only where they
// cannot answer exactly.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "text/exact_number.h"

namespace meresszim::c_library {
namespace {

// A decimal: an integer times a power of ten.
struct Decimal {
  std::uint64_t integer = 0;
  int scale = 0;  // the power of ten of the integer's last digit
};

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostScale = 22;  // the largest power of ten above, the last that a double holds
constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
static_assert(FLT_EVAL_METHOD == 0, "the fast path rounds once, to a double");

// Clinger's fast path: a decimal whose integer is at most 2^53, scaled by a power of ten of at
// most 22, is the product or quotient of two doubles that hold them exactly, which the one
// rounding of that operation makes the nearest double to the decimal, as strtod's. Nothing for a
// decimal beyond its reach.
std::optional<double> QuickValue(Decimal decimal) {
  if (decimal.integer > kExactIntegers || decimal.scale < -kMostScale ||
      decimal.scale > kMostScale) {
    return std::nullopt;
  }
  const auto exact = static_cast<double>(decimal.integer);
  return decimal.scale < 0 ? exact / kExactPowersOfTen[-decimal.scale]
                           : exact * kExactPowersOfTen[decimal.scale];
}

// The double nearest to the decimal, by the C library beyond the fast path's reach.
double ValueOf(Decimal decimal) {
  if (const std::optional<double> quick = QuickValue(decimal)) return *quick;
  const std::string text = std::to_string(decimal.integer) + 'e' + std::to_string(decimal.scale);
  return std::strtod(text.c_str(), nullptr);
}

// Reading.

constexpr int kMostDigits = 19;      // of a decimal's significant digits in 64 bits
constexpr int kMostExponent = 9999;  // beyond it a decimal is far out of the fast path's reach

bool DigitAt(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// The digits with an optional point from `at` on; nothing without a digit or with more
// significant digits than 64 bits hold.
std::optional<Decimal> ReadDigits(std::string_view text, std::size_t& at) {
  Decimal read;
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
  std::optional<Decimal> decimal = ReadDigits(text, at);
  if (!decimal) return std::nullopt;
  const std::optional<int> exponent = ReadExponent(text, at);
  if (!exponent || at != text.size()) return std::nullopt;
  decimal->scale += *exponent;
  const std::optional<double> value = QuickValue(*decimal);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

// Writing.

constexpr std::uint64_t PowerOfTen(int exponent) {
  std::uint64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

constexpr int kEnoughDigits = 17;  // that every double reads back from
constexpr double kFifteenDigits = 1e15;

int DigitCount(std::uint64_t integer) {
  int count = 1;
  for (; integer >= 10; integer /= 10) ++count;
  return count;
}

std::string Printed(const char* format, int precision, double value) {
  char text[400];
  const int length = std::snprintf(text, sizeof text, format, precision, value);
  return std::string(text, static_cast<std::size_t>(length));
}

// The magnitude rounded to `count` significant digits by the C library.
Decimal InDigits(double magnitude, int count) {
  const std::string text = Printed("%.*e", count - 1, magnitude);  // d.ddde±x
  Decimal decimal;
  std::size_t at = 0;
  for (; text[at] != 'e'; ++at) {
    if (text[at] != '.') decimal.integer = decimal.integer * 10 + (text[at] - '0');
  }
  decimal.scale = std::atoi(text.c_str() + at + 1) - (count - 1);
  return decimal;
}

// The exact product of two doubles as the sum of two (Dekker's, of halves split by Veltkamp's
// constant); each step a statement of its own, so that no compiler fuses them.
struct Sum {
  double high = 0.0;
  double low = 0.0;
};

Sum Halves(double value) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double spread = kSplitter * value;
  const double high = spread - (spread - value);
  return {high, value - high};
}

Sum ExactProduct(double a, double b) {
  const double product = a * b;
  const Sum x = Halves(a);
  const Sum y = Halves(b);
  const double highs = x.high * y.high - product;
  const double cross = highs + x.high * y.low;
  const double rest = cross + x.low * y.high;
  return {product, rest + x.low * y.low};
}

constexpr std::uint64_t kSeventeenDigits = PowerOfTen(kEnoughDigits - 1);

// The exact product, above 2^53 and so a whole number in its high part, rounded to the nearest
// whole number; nothing at a tie, which the C library breaks.
std::optional<std::uint64_t> NearestInteger(Sum exact) {
  const double whole = std::floor(exact.low);
  const double fraction = exact.low - whole;
  if (fraction == 0.5) return std::nullopt;
  const auto below = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(exact.high) + below);
}

// InDigits(magnitude, 17) without the C library, for a magnitude that 10^k of at most 22 brings
// to 17 digits before the point: from the exact product with that power, which a double sum
// holds. Nothing for any other magnitude, or at a tie.
std::optional<Decimal> SeventeenDigits(double magnitude) {
  int scale = kEnoughDigits - 1 - static_cast<int>(std::floor(std::log10(magnitude)));
  for (int tries = 0; tries < 3 && scale >= 0 && scale <= kMostScale; ++tries) {
    const std::optional<std::uint64_t> integer =
        NearestInteger(ExactProduct(magnitude, kExactPowersOfTen[scale]));
    if (!integer) return std::nullopt;
    if (*integer >= kSeventeenDigits && *integer < 10 * kSeventeenDigits) {
      return Decimal{*integer, -scale};
    }
    // The logarithm's estimate one off, or the product rounded up to 18 digits.
    scale += *integer < kSeventeenDigits ? 1 : -1;
  }
  return std::nullopt;
}

// InDigits(magnitude, count), rounded from the magnitude's 17 digits: that gives the same digits
// unless the ones cut off are a 5 and zeros, which the 17 digits' own rounding may have made so,
// and which the C library rounds anew. The 17 digits so stand in for a printf at every length.
Decimal FewerDigits(Decimal enough, double magnitude, int count) {
  const std::uint64_t unit = PowerOfTen(kEnoughDigits - count);
  const std::uint64_t cut = enough.integer % unit;
  if (cut == unit / 2) return InDigits(magnitude, count);
  Decimal rounded{enough.integer / unit, enough.scale + kEnoughDigits - count};
  if (cut > unit / 2 && ++rounded.integer == PowerOfTen(count)) {
    rounded.integer /= 10;
    ++rounded.scale;
  }
  return rounded;
}

// The decimal of at most 15 digits, none beyond the 22nd after the point, that the magnitude reads
// back from, found without the C library: at each scale from the point down, the magnitude's
// nearest integer there, when it reads back. Such decimals lie further apart than the
// magnitude's rounding interval is wide, so the nearest is the only one at its scale, and the
// first scale that has one has the fewest digits. A design file's numbers mostly have few.
std::optional<Decimal> FewDigits(double magnitude) {
  for (int scale = 0; scale <= kMostScale; ++scale) {
    const double integer = std::nearbyint(magnitude * kExactPowersOfTen[scale]);
    if (integer >= kFifteenDigits) return std::nullopt;
    if (integer / kExactPowersOfTen[scale] == magnitude) {
      return Decimal{static_cast<std::uint64_t>(integer), -scale};
    }
  }
  return std::nullopt;
}

// The 16-digit decimal moved one unit toward the magnitude; unchanged when that would change its
// number of digits (such a decimal has fewer digits, tried before).
Decimal TowardMagnitude(Decimal nearest, double magnitude) {
  Decimal moved = nearest;
  moved.integer = ValueOf(nearest) > magnitude ? nearest.integer - 1 : nearest.integer + 1;
  return DigitCount(moved.integer) == DigitCount(nearest.integer) ? moved : nearest;
}

// The fewest digits that read back to the magnitude: at most 17 are ever needed. Decimals of up
// to 15 digits lie further apart than a double's rounding interval is wide, so when some length
// up to 15 reads back, every longer one up to 15 does too: the fewest are found by halving, and a
// magnitude that 15 digits miss needs 16 or 17. At 16 digits the nearest decimal can miss a
// rounding interval (one narrower below a power of two) that its neighbour toward the magnitude
// hits, which is then the shortest text.
Decimal ShortestDecimal(double magnitude) {
  if (const std::optional<Decimal> few = FewDigits(magnitude)) return *few;
  const std::optional<Decimal> quick = SeventeenDigits(magnitude);
  const Decimal enough = quick ? *quick : InDigits(magnitude, kEnoughDigits);
  Decimal found = FewerDigits(enough, magnitude, 15);
  if (ValueOf(found) != magnitude) {
    found = FewerDigits(enough, magnitude, 16);
    if (ValueOf(found) != magnitude) {
      const Decimal neighbour = TowardMagnitude(found, magnitude);
      found = ValueOf(neighbour) == magnitude ? neighbour : enough;
    }
    return found;
  }
  int fewest = 1;
  int known = 15;  // the fewest digits known to read back, whose decimal is found
  while (fewest < known) {
    const int middle = (fewest + known) / 2;
    const Decimal shorter = FewerDigits(enough, magnitude, middle);
    if (ValueOf(shorter) == magnitude) {
      known = middle;
      found = shorter;
    } else {
      fewest = middle + 1;
    }
  }
  return found;
}

// The significant digits of a finite non-zero magnitude, without trailing zeros, and the
// decimal exponent of the first one.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits DigitsOf(Decimal decimal) {
  Digits out{std::to_string(decimal.integer)};
  out.exponent = decimal.scale + static_cast<int>(out.digits.size()) - 1;
  out.digits.erase(out.digits.find_last_not_of('0') + 1);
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
  const Digits digits = DigitsOf(ShortestDecimal(magnitude));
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

}  // namespace meresszim::c_library
