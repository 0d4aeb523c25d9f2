/*
 * Turns a measured value into a colour by linear mixing between neighbouring stops, and lists
 * round values as whole multiples of a rounded step.
 */
#include "plot/colour_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace meresszim {
namespace {

// Stops of the scale, evenly spaced.
constexpr std::array<std::array<int, 3>, 5> kStops = {{
    {68, 1, 84},
    {59, 82, 139},
    {33, 145, 140},
    {94, 201, 98},
    {253, 231, 37},
}};

// Rounds the raw step up: a span of 10 with 6 wanted gives 1.67, so the step is 2. The span must
// be positive for the logarithm.
double NiceStep(double span, int wanted) {
  const double raw = span / std::max(wanted, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (raw <= factor * power) return factor * power;
  }
  return 10 * power;
}

}  // namespace

QColor ColourScale::ColourOf(double value) const {
  if (!std::isfinite(value)) return QColor(200, 200, 200);
  const double share = high_ > low_ ? std::clamp((value - low_) / (high_ - low_), 0.0, 1.0) : 0.5;
  const double at = share * (kStops.size() - 1);
  // At share 1 the cap gives i = 3 and t = 1: the last stop exactly, with i + 1 still in range.
  const auto i = std::min(static_cast<std::size_t>(at), kStops.size() - 2);
  const double t = at - static_cast<double>(i);
  int rgb[3];
  for (int c = 0; c < 3; ++c) {
    rgb[c] = static_cast<int>(std::lround(kStops[i][c] + t * (kStops[i + 1][c] - kStops[i][c])));
  }
  return QColor(rgb[0], rgb[1], rgb[2]);
}

std::vector<double> RoundValues(double low, double high, int wanted) {
  std::vector<double> values;
  if (!(high > low) || !std::isfinite(high - low)) return values;
  const double step = NiceStep(high - low, wanted);
  for (double k = std::ceil(low / step); k * step <= high + step * 1e-9; ++k) {
    // Turns a negative zero into plain 0.
    values.push_back(k * step == 0.0 ? 0.0 : k * step);
  }
  return values;
}

}  // namespace meresszim
