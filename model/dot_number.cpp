/*
 * Chooses between rounded and shortest text once zero is handled; -0.0 == 0.0 holds, so both zeros
 * match.
 */
#include "model/dot_number.h"

#include "text/exact_number.h"

namespace meresszim {

std::string DotNumber(double value, int significantDigits) {
  if (value == 0.0) return "0";
  return significantDigits > 0 ? RoundedText(value, Notation::General, significantDigits)
                               : ShortestText(value);
}

}  // namespace meresszim
