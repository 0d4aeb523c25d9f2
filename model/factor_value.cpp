#include "model/factor_value.h"

#include "model/number_text.h"

namespace meresszim {

std::optional<double> AcceptedFactorValue(std::string_view text, double min, double max,
                                          char decimalSeparator) {
  const double value = ParseNumber(text, decimalSeparator).value_or(0.0);
  if (!text.empty() && (min > value || max < value)) return std::nullopt;
  return value;
}

}  // namespace meresszim
