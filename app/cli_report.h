#pragma once
// Numbers and places as the instructor's commands print them: a dot as decimal separator and
// seven significant digits, enough to find a place again and short enough to read.

#include <string>

#include "model/factor_value.h"
#include "model/model_state.h"
#include "model/surface.h"

namespace meresszim {

std::string ShortNumber(double value);

// "X1 = 240, X2 = 210", or "X1 = 240" when the two model factors are one factor.
std::string PlaceText(const ModelState& state, const SurfacePoint& point);

}  // namespace meresszim
