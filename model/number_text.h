#pragma once
// Numbers as text, independent of the C library's locale.

#include <optional>
#include <string>
#include <string_view>

namespace meresszim {

// Reads a dot or a comma as the decimal separator (see the rewriting rules in the .cpp); gives
// nothing when the text is not a number. Callers read nothing as 0.
std::optional<double> ParseNumber(std::string_view text, char decimalSeparator);

// At most 15 significant digits, no trailing zeros, no separator for whole numbers, exponent
// form for very large or very small magnitudes.
std::string NumberText(double value, char decimalSeparator);

}  // namespace meresszim
