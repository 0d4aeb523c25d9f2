#pragma once
// A factor value typed by the user, read and checked as the factor grid reads and checks it.

#include <optional>
#include <string_view>

namespace meresszim {

// A typed text read as the grid reads it: the number it gives (ParseNumber), 0 when it is no
// number, the empty text included; and whether that value lies within [min, max], limits
// included. A text that is no number still has to pass the check as 0.
struct FactorEntry {
  double value = 0.0;
  bool isNumber = false;
  bool inRange = false;
};

FactorEntry ReadFactorEntry(std::string_view text, double min, double max, char decimalSeparator);

// The value that the grid takes from the text, or nothing when it is refused for lying outside
// the range.
std::optional<double> AcceptedFactorValue(std::string_view text, double min, double max,
                                          char decimalSeparator);

}  // namespace meresszim
