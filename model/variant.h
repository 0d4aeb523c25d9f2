#pragma once
// An experiment of its own for each student or group: the base experiment with its whole surface
// moved and its polynomial part scaled, drawn from a seed so that it can be made again.

#include <cstdint>

#include "model/model_state.h"
#include "model/result.h"

namespace meresszim {

struct Variant {
  std::uint64_t seed = 0;
  double shiftA = 0.0;  // added to the coded FactorA: coefficients 1, 5 and 8
  double shiftB = 0.0;  // added to the coded FactorB: coefficients 3, 6 and 10
  double scale = 1.0;   // multiplies coefficients 0, 2, 4, 7 and 9
  ModelState state;
};

// Each shift lies within ±25 % of its factor's coded half range (one shift for both when the
// two model factors are one factor), the scale between 0.8 and 1.25. A draw whose measurements
// could fail or explode somewhere in the box or at the start values is drawn again; after 100
// such draws the base is refused. The same base and seed give the same variant.
Result<Variant> DrawVariant(const ModelState& base, std::uint64_t seed);

}  // namespace meresszim
