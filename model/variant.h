#pragma once
// An experiment of its own for each student or group: the base experiment with its surface
// turned round, moved and scaled, drawn from a seed so that it can be made again, and with its
// extremes elsewhere than the base's, so that no two students need hunt the same optimum.

#include <cstdint>

#include "model/model_state.h"
#include "model/result.h"

namespace meresszim {

struct Variant {
  std::uint64_t seed = 0;
  bool mirrorA = false;  // FactorA's coded direction turned round: coefficients 1, 4, 5, 7, 8
  bool mirrorB = false;  // FactorB's: coefficients 3, 4, 6, 9, 10
  double shiftA = 0.0;   // added to the coded FactorA: coefficients 1, 5 and 8
  double shiftB = 0.0;   // added to the coded FactorB: coefficients 3, 6 and 10
  double scale = 1.0;    // multiplies coefficients 0, 2, 4, 7 and 9
  ModelState state;
};

// The share of a model factor's range by which each extreme of a variant lies at least from
// the base's.
inline constexpr double kLeastExtremeMove = 0.1;

// Each model factor's coded direction is turned round (z becomes CodedMin + CodedMax − z) with
// even odds, then the surface is moved by up to ±50 % of the factor's coded half range (one
// turn and one shift for both when the two model factors are one factor), and the polynomial
// part is scaled by 0.8 to 1.25. A draw is drawn again when its measurements could fail or
// explode somewhere in the box or at the start values, when its polynomial overflows there, or
// when its largest or its smallest measured value without error lies closer to the base's place
// than kLeastExtremeMove of each model factor's range. After 100 draws the base is refused; so
// is a base whose polynomial overflows in the box. The same base and seed give the same variant.
Result<Variant> DrawVariant(const ModelState& base, std::uint64_t seed);

}  // namespace meresszim
