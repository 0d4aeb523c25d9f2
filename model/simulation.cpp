/*
 * Turns the current factor values into one simulated measurement. The state's shape is checked
 * first; then each try codes the factor values, evaluates the polynomial on the two model factors,
 * draws an error and combines both by the transformation kind. Exact zeros are drawn again, and a
 * result that is not finite ends in an error message. The caller's state is changed only in its
 * coded values.
 */
#include "model/simulation.h"

#include <cmath>
#include <string>

namespace meresszim {
namespace {

constexpr int kNoiseDraws = 50;
// The mean of the summed draws, 50 · 0.5, so it must change along with kNoiseDraws; ErrorBound in
// surface.cpp repeats the 25 as well.
constexpr double kNoiseCentre = 25.0;

// Zero results in a row after which a measurement is given up: the model then gives 0 whatever
// the error draws, as with an error scale of 0 and a model value of exactly 0.
constexpr int kMaxZeroResults = 1000;

int SignOf(std::int16_t value) { return (value > 0) - (value < 0); }

double Transformed(std::int16_t kind, double y, double e) {
  switch (kind) {
    case 0:
      return y + e;
    case 1:
      // A sum of exactly 0 gives y instead of a division by zero; with y = 0 and e = 0 the result
      // is 0, which SimulateMeasurement draws again.
      return y + e == 0.0 ? y : 1.0 / (y + e);
    case 2:
      // For positive y this is y · exp(e). A negative y gives NaN, while y = 0 gives 0 through
      // log(0) = -infinity.
      return std::exp(std::log(y) + e);
    case 3:
      return std::sqrt(y + e);
    default:
      return y;
  }
}

bool IsFactorIndex(const ModelState& state, std::int16_t index) {
  return index >= 1 && index <= state.FactorCount;
}

// The state that SimulateResponse can work on: every per-factor vector holds n elements and the
// two model factors are among them.
bool HasModelShape(const ModelState& state) {
  // A negative count becomes a huge size here, so no vector matches it.
  const auto n = static_cast<std::size_t>(state.FactorCount);
  for (const auto* values : {&state.FactorMin, &state.FactorMax, &state.FactorValue,
                             &state.CodedMin, &state.CodedMax, &state.CodedValue}) {
    if (values->size() != n) return false;
  }
  return IsFactorIndex(state, state.FactorA) && IsFactorIndex(state, state.FactorB);
}

}  // namespace

double ModelValue(const ModelState& state, double za, double zb) {
  const auto& c = state.Coef;
  const double polynomial = c[0] * (za - c[1]) * (za - c[1]) + c[2] * (zb - c[3]) * (zb - c[3]) +
                            c[4] * (za - c[5]) * (zb - c[6]) + c[7] * (za - c[8]) +
                            c[9] * (zb - c[10]);
  // Only the sign of ResponseSign counts: -3 acts as -1, and 0 leaves just c[11], which is never
  // negated.
  return SignOf(state.ResponseSign) * polynomial + c[11];
}

double ToCodedValue(double value, double lower, double upper, double codedLower,
                    double codedUpper) {
  // Values outside the limits are extrapolated, not clamped. For example, 15 in 10..20 coded to
  // -1..1 gives -1 + 5 · 2 / 10 = 0.
  return codedLower + (value - lower) * (codedUpper - codedLower) / (upper - lower);
}

double NormalNoise(double mean, double sigma, RandomSource& random) {
  float sum = 0.0f;
  for (int draw = 0; draw < kNoiseDraws; ++draw) {
    random.Reseed();
    sum += random.NextUniform();
  }
  const double z = (static_cast<double>(sum) - kNoiseCentre) / std::sqrt(5.0);
  return mean + sigma * z;
}

double SimulateResponse(ModelState& state, RandomSource& random) {
  for (std::size_t i = 0; i < state.CodedValue.size(); ++i) {
    state.CodedValue[i] = ToCodedValue(state.FactorValue[i], state.FactorMin[i], state.FactorMax[i],
                                       state.CodedMin[i], state.CodedMax[i]);
  }
  const double y =
      ModelValue(state, state.CodedValue[state.FactorA - 1], state.CodedValue[state.FactorB - 1]);
  const double e = NormalNoise(0.0, state.NoiseSigma, random);
  return Transformed(state.TransformKind, y, e);
}

Result<double> SimulateMeasurement(ModelState& state, RandomSource& random) {
  if (!HasModelShape(state)) {
    return Error{"A kísérlet modellje hiányos, ezért mérés nem végezhető."};
  }
  for (int attempt = 0; attempt < kMaxZeroResults; ++attempt) {
    const double result = SimulateResponse(state, random);
    if (!std::isfinite(result)) {
      return Error{
          "Ezekkel a faktorértékekkel a kísérlet modellje nem ad értelmezhető eredményt "
          "(a számítás kilép az értelmezési tartományából vagy túlcsordul)."};
    }
    if (result != 0.0) return result;
  }
  return Error{"Ezekkel a faktorértékekkel a kísérlet modellje " + std::to_string(kMaxZeroResults) +
               " próbálkozás után is pontosan 0 eredményt ad, ezért mérés nem végezhető."};
}

}  // namespace meresszim
