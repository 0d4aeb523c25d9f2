#pragma once
// The hidden surface over the box (every factor between its two limits): the measured value
// without error, its exact extremes, and the places where a measurement can fail or explode.
// The model is quadratic in the two coded model factors, so the extremes lie at the stationary
// point inside the rectangle, at a stationary point of an edge, or in a corner.

#include <optional>
#include <string>

#include "model/model_state.h"

namespace meresszim {

// A place in the box, given by the natural values of the two model factors (equal when the two
// model factors are the same factor), and the model value y there.
struct SurfacePoint {
  double a = 0.0;  // natural value of FactorA
  double b = 0.0;  // natural value of FactorB
  double y = 0.0;
};

// The model value y at the natural values a and b of the two model factors.
double ModelValueAt(const ModelState& state, double a, double b);

// What a measurement gives with the error set to 0: y for kinds 0 and 2, 1/y for kind 1, √y for
// kind 3, y for the other kinds. Not finite where the measurement has no value.
double NoErrorValue(std::int16_t transformKind, double y);

// Whether an error draw changes a measurement: σ is not 0 and the kind adds the error.
bool ErrorActs(const ModelState& state);

// The largest distance of one error draw from 0: (25/√5)·|σ|.
double ErrorBound(double noiseSigma);

// The smallest and the largest y over the box; exact.
struct ModelExtremes {
  SurfacePoint lowest;
  SurfacePoint highest;
};
ModelExtremes FindModelExtremes(const ModelState& state);

// The extremes of the measured value without error; a side is missing when the measured value
// has no such bound in the box (it explodes, or has no value in part of it).
struct MeasuredExtremes {
  std::optional<SurfacePoint> largest;
  std::optional<SurfacePoint> smallest;
};
MeasuredExtremes FindMeasuredExtremes(const ModelState& state);

// Why measurements at a place are not sound.
enum class RiskKind {
  Fails,          // an error draw can take the value out of the transformation's domain
  Explodes,       // kind 1: y + e can come near 0, and 1/(y + e) becomes huge
  NoMeasurement,  // no draw changes the result, which is 0 or has no value: nothing is measured
};
struct MeasurementRisk {
  RiskKind kind;
  SurfacePoint where;
};

// The risk somewhere in the box, at the place where it is worst; nothing when every
// measurement in the box is sound.
std::optional<MeasurementRisk> FindBoxRisk(const ModelState& state);

// The risk at the start values; NoMeasurement comes first, since it makes every measurement
// there fail.
std::optional<MeasurementRisk> FindStartRisk(const ModelState& state);

}  // namespace meresszim
