#pragma once
// What the answer key says that other commands repeat.

#include <string>

#include "model/model_state.h"
#include "model/surface.h"

namespace meresszim {

// One warning line about a risk of measuring; `where` names the region ("a tartományban").
std::string RiskText(const ModelState& state, const MeasurementRisk& risk, const char* where);

}  // namespace meresszim
