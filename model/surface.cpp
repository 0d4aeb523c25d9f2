#include "model/surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/simulation.h"

namespace meresszim {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One model factor's side of the box, and the linear map between its natural and coded scale.
struct Axis {
  double lower;  // natural limits, lower <= upper whatever the definition's order
  double upper;
  double factorMin;
  double factorMax;
  double codedMin;
  double codedMax;

  double Coded(double x) const { return ToCodedValue(x, factorMin, factorMax, codedMin, codedMax); }

  // The natural value of a coded value, when it lies in the box (up to rounding); nothing when
  // the coded scale is flat or the value lies outside.
  std::optional<double> NaturalInBox(double z) const {
    if (codedMax == codedMin || !std::isfinite(z)) return std::nullopt;
    const double x = factorMin + (z - codedMin) * (factorMax - factorMin) / (codedMax - codedMin);
    const double slack = (upper - lower) * 1e-12;
    if (x < lower - slack || x > upper + slack) return std::nullopt;
    return std::clamp(x, lower, upper);
  }
};

Axis AxisOf(const ModelState& state, std::int16_t factor) {
  const auto i = static_cast<std::size_t>(factor - 1);
  return {std::min(state.FactorMin[i], state.FactorMax[i]),
          std::max(state.FactorMin[i], state.FactorMax[i]),
          state.FactorMin[i],
          state.FactorMax[i],
          state.CodedMin[i],
          state.CodedMax[i]};
}

// The root of c·z + d = 0, when there is exactly one.
std::optional<double> LinearRoot(double c, double d) {
  if (c == 0.0) return std::nullopt;
  return -d / c;
}

// Places where the extremes of y over the box can lie, when the model factors differ. With
// the coefficients c, ∂y/∂za ∝ 2c0(za − c1) + c4(zb − c6) + c7 and
// ∂y/∂zb ∝ 2c2(zb − c3) + c4(za − c5) + c9; the sign does not move a stationary point.
std::vector<std::pair<double, double>> PlaneCandidates(const ModelState& state, const Axis& a,
                                                       const Axis& b) {
  const auto& c = state.Coef;
  std::vector<std::pair<double, double>> places;
  for (double x : {a.lower, a.upper}) {
    for (double w : {b.lower, b.upper}) places.emplace_back(x, w);
  }
  for (double w : {b.lower, b.upper}) {  // edges along a
    const double zb = b.Coded(w);
    if (auto za = LinearRoot(2 * c[0], -2 * c[0] * c[1] + c[4] * (zb - c[6]) + c[7])) {
      if (auto x = a.NaturalInBox(*za)) places.emplace_back(*x, w);
    }
  }
  for (double x : {a.lower, a.upper}) {  // edges along b
    const double za = a.Coded(x);
    if (auto zb = LinearRoot(2 * c[2], -2 * c[2] * c[3] + c[4] * (za - c[5]) + c[9])) {
      if (auto w = b.NaturalInBox(*zb)) places.emplace_back(x, *w);
    }
  }
  // Inside: 2c0·za + c4·zb = 2c0c1 + c4c6 − c7 and c4·za + 2c2·zb = 2c2c3 + c4c5 − c9. Without
  // a single solution the extremes are reached on the edges as well.
  const double det = 4 * c[0] * c[2] - c[4] * c[4];
  if (det != 0.0) {
    const double ra = 2 * c[0] * c[1] + c[4] * c[6] - c[7];
    const double rb = 2 * c[2] * c[3] + c[4] * c[5] - c[9];
    const auto x = a.NaturalInBox((ra * 2 * c[2] - c[4] * rb) / det);
    const auto w = b.NaturalInBox((2 * c[0] * rb - c[4] * ra) / det);
    if (x && w) places.emplace_back(*x, *w);
  }
  return places;
}

// The same when both model factors are one factor z: y is quadratic in z with the leading
// coefficient c0 + c2 + c4.
std::vector<std::pair<double, double>> LineCandidates(const ModelState& state, const Axis& a) {
  const auto& c = state.Coef;
  std::vector<std::pair<double, double>> places = {{a.lower, a.lower}, {a.upper, a.upper}};
  const double lead = c[0] + c[2] + c[4];
  const double constant = 2 * c[0] * c[1] + 2 * c[2] * c[3] + c[4] * (c[5] + c[6]) - c[7] - c[9];
  if (auto z = LinearRoot(2 * lead, -constant)) {
    if (auto x = a.NaturalInBox(*z)) places.emplace_back(*x, *x);
  }
  return places;
}

SurfacePoint PointAt(const ModelState& state, double a, double b) {
  return {a, b, ModelValueAt(state, a, b)};
}

// A place on the segment from `from` to `to` (y of opposite signs, or 0 at an end) where y is
// 0, by bisection.
SurfacePoint ZeroBetween(const ModelState& state, SurfacePoint from, SurfacePoint to) {
  if (from.y == 0.0) return from;
  if (to.y == 0.0) return to;
  for (int step = 0; step < 200; ++step) {
    const SurfacePoint middle = PointAt(state, (from.a + to.a) / 2, (from.b + to.b) / 2);
    if (middle.y == 0.0 || (middle.a == from.a && middle.b == from.b)) return middle;
    if ((middle.y < 0) == (from.y < 0)) {
      from = middle;
    } else {
      to = middle;
    }
  }
  return from;
}

std::optional<RiskKind> RiskAt(const ModelState& state, double y) {
  const double bound = ErrorBound(state.NoiseSigma);
  switch (state.TransformKind) {
    case 1:
      return std::abs(y) <= bound ? std::optional(RiskKind::Explodes) : std::nullopt;
    case 2:
      return y <= 0 ? std::optional(RiskKind::Fails) : std::nullopt;
    case 3:
      return y < bound || y <= 0 ? std::optional(RiskKind::Fails) : std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

double ModelValueAt(const ModelState& state, double a, double b) {
  return ModelValue(state, AxisOf(state, state.FactorA).Coded(a),
                    AxisOf(state, state.FactorB).Coded(b));
}

double NoErrorValue(std::int16_t transformKind, double y) {
  switch (transformKind) {
    case 1:
      return 1.0 / y;
    case 2:
      return y > 0 ? y : kNaN;
    case 3:
      return std::sqrt(y);
    default:
      return y;
  }
}

bool ErrorActs(const ModelState& state) {
  return state.NoiseSigma != 0.0 && state.TransformKind >= 0 && state.TransformKind <= 3;
}

double ErrorBound(double noiseSigma) { return 25.0 / std::sqrt(5.0) * std::abs(noiseSigma); }

ModelExtremes FindModelExtremes(const ModelState& state) {
  const Axis a = AxisOf(state, state.FactorA);
  const auto places = state.FactorA == state.FactorB
                          ? LineCandidates(state, a)
                          : PlaneCandidates(state, a, AxisOf(state, state.FactorB));
  ModelExtremes extremes{PointAt(state, places[0].first, places[0].second),
                         PointAt(state, places[0].first, places[0].second)};
  for (const auto& [x, w] : places) {
    const SurfacePoint point = PointAt(state, x, w);
    if (point.y < extremes.lowest.y) extremes.lowest = point;
    if (point.y > extremes.highest.y) extremes.highest = point;
  }
  return extremes;
}

MeasuredExtremes FindMeasuredExtremes(const ModelState& state) {
  const auto [lowest, highest] = FindModelExtremes(state);
  const auto finite = [&](const SurfacePoint& point) -> std::optional<SurfacePoint> {
    if (!std::isfinite(NoErrorValue(state.TransformKind, point.y))) return std::nullopt;
    return point;
  };
  if (state.TransformKind != 1) return {finite(highest), finite(lowest)};
  // 1/y falls as y grows, and has no bound where y reaches 0.
  if (lowest.y > 0 || highest.y < 0) return {lowest, highest};
  return {};
}

std::optional<MeasurementRisk> FindBoxRisk(const ModelState& state) {
  const auto [lowest, highest] = FindModelExtremes(state);
  if (state.TransformKind != 1) {
    if (auto kind = RiskAt(state, lowest.y)) return MeasurementRisk{*kind, lowest};
    return std::nullopt;
  }
  // Where y changes sign, 1/y has no bound whatever the error; else |y| is smallest at an end.
  if (lowest.y <= 0 && highest.y >= 0) {
    return MeasurementRisk{RiskKind::Explodes, ZeroBetween(state, lowest, highest)};
  }
  const SurfacePoint nearest = lowest.y > 0 ? lowest : highest;
  if (auto kind = RiskAt(state, nearest.y)) return MeasurementRisk{*kind, nearest};
  return std::nullopt;
}

std::optional<MeasurementRisk> FindStartRisk(const ModelState& state) {
  const SurfacePoint start =
      PointAt(state, state.FactorValue[state.FactorA - 1], state.FactorValue[state.FactorB - 1]);
  // Without an acting error every measurement repeats the result without error.
  const double value = NoErrorValue(state.TransformKind, start.y);
  if (!ErrorActs(state) && (value == 0.0 || !std::isfinite(value))) {
    return MeasurementRisk{RiskKind::NoMeasurement, start};
  }
  if (auto kind = RiskAt(state, start.y)) return MeasurementRisk{*kind, start};
  return std::nullopt;
}

}  // namespace meresszim
