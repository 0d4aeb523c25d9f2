#pragma once
// A factor value typed by the user, read and checked as the factor grid reads and checks it.

#include <optional>
#include <string_view>

namespace meresszim {

// The value that the text gives (ParseNumber; a text that is no number gives 0), or nothing when
// the value is refused: the text is not empty and the value lies outside [min, max]. The empty
// text is accepted as 0 without a check.
std::optional<double> AcceptedFactorValue(std::string_view text, double min, double max,
                                          char decimalSeparator);

}  // namespace meresszim
