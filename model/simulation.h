#pragma once
// One simulated measurement from the current factor values.

#include "model/model_state.h"
#include "model/random_source.h"
#include "model/result.h"

namespace meresszim {

double ToCodedValue(double value, double lower, double upper, double codedLower, double codedUpper);

// The model value y at the coded values za and zb of the two model factors, before the error.
double ModelValue(const ModelState& state, double za, double zb);

// 50 uniform draws, each after a re-seed, summed as a 4-byte real: mean + sigma * (S - 25) / √5.
double NormalNoise(double mean, double sigma, RandomSource& random);

// One result of the model; may be 0 or not finite. Rewrites state.CodedValue.
double SimulateResponse(ModelState& state, RandomSource& random);

// A measurement: never exactly 0, always finite. Fails with a message when the model gives no
// finite result, or gives 0 again and again.
Result<double> SimulateMeasurement(ModelState& state, RandomSource& random);

}  // namespace meresszim
