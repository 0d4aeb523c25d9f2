#pragma once
// An experiment written as a definition text that LoadModelState reads back to the same state.

#include <string>
#include <string_view>

#include "model/model_state.h"

namespace meresszim {

// Every id of the state, one "id=text" line each, numbers with a dot and as many digits as
// reading them back exactly takes; `heading` becomes the first comment line.
std::string DefinitionText(const ModelState& state, std::string_view heading);

}  // namespace meresszim
