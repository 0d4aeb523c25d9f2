/*
 * Lists number conversions with their exact expected answers: doubles to shortest text, doubles to
 * text of a given notation and precision, and texts to doubles or to no value. The tests loop over
 * the arrays, so a new row is checked in both builds without further code.
 */
#pragma once
// The table that both builds check their exact number texts against: the native one, with the
// C++ library's charconv, and the WebAssembly one, with the C library standing in.

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "text/exact_number.h"

namespace meresszim::exact_number_cases {

// The WebAssembly test prints text.data() with %s, so text must be a string literal that ends with
// its null.
struct ShortestCase {
  double value;
  std::string_view text;
};

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The shorter of plain and exponent form wins, and plain wins a tie: 1e-04 beats 0.0001 by one
// character, while 0.001 is as long as 1e-03.
inline constexpr ShortestCase kShortest[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {0.1, "0.1"},
    {-2.5, "-2.5"},
    {1.0 / 3, "0.3333333333333333"},
    {100.0, "100"},
    {1e-5, "1e-05"},
    {1e-4, "1e-04"},
    {0.001, "0.001"},
    {1234567.0, "1234567"},
    {1e15, "1e+15"},
    {1e21, "1e+21"},
    {123456789012345683968.0, "123456789012345683968"},
    {1.23e20, "1.23e+20"},
    {5e-324, "5e-324"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
    {kInfinity, "inf"},
    {-kInfinity, "-inf"},
};

struct RoundedCase {
  double value;
  Notation notation;
  int precision;
  std::string_view text;
};

// General counts significant digits and drops trailing zeros; Scientific counts digits after the
// point and keeps them.
inline constexpr RoundedCase kRounded[] = {
    {0.1, Notation::General, 17, "0.10000000000000001"},
    {2.0 / 3, Notation::General, 6, "0.666667"},
    {1234567.0, Notation::General, 3, "1.23e+06"},
    {1e-5, Notation::General, 17, "1.0000000000000001e-05"},
    {1e-5, Notation::General, 15, "1e-05"},
    {-12.5, Notation::Scientific, 14, "-1.25000000000000e+01"},
    {9.999999999999999e22, Notation::Scientific, 14, "1.00000000000000e+23"},
    {5e-324, Notation::Scientific, 2, "4.94e-324"},
};

struct ParseCase {
  std::string_view text;
  std::optional<double> value;
};

// The whole text must be a number. Values out of range in either direction give no value, not
// infinity or 0. NaN is left out because it does not equal itself.
inline const ParseCase kParsed[] = {
    {"0", 0.0},
    {"-0.5", -0.5},
    {"0.1", 0.1},
    {"1.", 1.0},
    {".5", 0.5},
    {"1e-05", 1e-5},
    {"2.5E3", 2500.0},
    {"123456789012345683968", 123456789012345683968.0},
    {"1.7976931348623157e308", 1.7976931348623157e308},
    {"4.9e-324", 5e-324},
    {"inf", kInfinity},
    {"-inf", -kInfinity},
    {"", std::nullopt},
    {"+1", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"1e", std::nullopt},
    {"1,5", std::nullopt},
    {"0x10", std::nullopt},
    {"1e400", std::nullopt},
    {"1e-400", std::nullopt},
    {"abc", std::nullopt},
};

}  // namespace meresszim::exact_number_cases
