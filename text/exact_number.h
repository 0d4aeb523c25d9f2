#pragma once
// Doubles as text and back, exactly and with a dot whatever the locale. The C++ library's
// floating-point charconv does this where it has one; the WebAssembly build's library has none,
// and there the C library's conversions stand in, which are exact in its fixed "C" locale.

#include <optional>
#include <string>
#include <string_view>

namespace meresszim {

// The shortest text that reads back to exactly `value`, fixed or exponent form, whichever is
// shorter ("0.1", "1e+21", "1e-05", "-0", "inf", "nan").
std::string ShortestText(double value);

enum class Notation { General, Scientific };

// The value rounded to `precision` digits: significant digits in the general notation (as
// printf's %.*g), digits after the point in the scientific one (as %.*e).
std::string RoundedText(double value, Notation notation, int precision);

// The double that the whole text reads as: an optional minus, digits with an optional point,
// an optional exponent (also "inf" and "nan"); nothing for any other text or a magnitude
// beyond a double.
std::optional<double> NumberOfText(std::string_view text);

// The stand-ins over the C library, for builds without floating-point charconv; exact only
// while the C library's locale is "C".
namespace c_library {
std::string ShortestText(double value);
std::string RoundedText(double value, Notation notation, int precision);
std::optional<double> NumberOfText(std::string_view text);
}  // namespace c_library

}  // namespace meresszim
