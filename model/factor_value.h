#pragma once
// A factor value typed by the user, read and checked as the factor grid reads and checks it.

#include <optional>
#include <string>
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

// "X3" for factor 3 (factors are numbered from 1): how the messages, the instructor's commands and
// the result file name a factor. Only the window's grid labels its rows x1, x2, ...
std::string FactorName(int factor);

// Why `shown`, a value outside [min, max], is refused, the limits in the separator given:
// "az értelmezési tartományon kívül esik: 300 (0 és 240 között lehet)".
std::string OutOfRangeText(std::string_view shown, double min, double max, char decimalSeparator);

}  // namespace meresszim
