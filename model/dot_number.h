#pragma once
// Numbers for files and scripts: a dot as decimal separator whatever the locale.

#include <string>

namespace meresszim {

// The shortest text that reads back to exactly `value`, or, with significantDigits > 0, the
// value rounded to that many significant digits; exponent form for very large or small
// magnitudes ("1e-05"); -0 as "0".
std::string DotNumber(double value, int significantDigits = 0);

}  // namespace meresszim
