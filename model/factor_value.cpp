/*
 * Reads a typed factor value, checks it against its limits and words the refusal;
 * AcceptedFactorValue relies on ReadFactorEntry, so both judge a text alike.
 */
#include "model/factor_value.h"

#include "model/number_text.h"

namespace meresszim {

FactorEntry ReadFactorEntry(std::string_view text, double min, double max, char decimalSeparator) {
  const std::optional<double> number = ParseNumber(text, decimalSeparator);
  // A number too large for a double, such as "1e999", also becomes 0 here.
  const double value = number.value_or(0.0);
  return {value, number.has_value(), min <= value && value <= max};
}

std::optional<double> AcceptedFactorValue(std::string_view text, double min, double max,
                                          char decimalSeparator) {
  const FactorEntry entry = ReadFactorEntry(text, min, max, decimalSeparator);
  // Only the range decides, not isNumber: "abc" gives 0 for limits 0 and 240, but nothing for 10
  // and 240.
  if (!entry.inRange) return std::nullopt;
  return entry.value;
}

// Appended rather than added to, which GCC 12 would warn about wrongly.
std::string FactorName(int factor) {
  std::string name = "X";
  return name.append(std::to_string(factor));
}

std::string OutOfRangeText(std::string_view shown, double min, double max, char decimalSeparator) {
  return "az értelmezési tartományon kívül esik: " + std::string(shown) + " (" +
         NumberText(min, decimalSeparator) + " és " + NumberText(max, decimalSeparator) +
         " között lehet)";
}

}  // namespace meresszim
