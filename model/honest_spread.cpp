#include "model/honest_spread.h"

#include <cmath>

namespace meresszim {
namespace {

constexpr double kQuantile = 3.2905267314919255;  // the normal distribution's 99.95 % point
// The excess kurtosis of one draw: that of a uniform draw (-1.2) over the 50 summed.
constexpr double kExcessKurtosis = -1.2 / 50;

// The mean of n draws has the excess kurtosis kExcessKurtosis / n; Cornish and Fisher's term
// for it moves the normal point.
double MeanLimit(double n) {
  const double z = kQuantile;
  const double shift = (z * z * z - 3 * z) * kExcessKurtosis / n / 24;
  return DrawSpread() / std::sqrt(n) * (z + shift);
}

// The variance of n draws spreads as a chi-square of ν degrees of freedom over ν, with ν
// matching its variance, 2/(n − 1) + kurtosis/n; Wilson and Hilferty's cube gives the point.
double SdPoint(double n, double z) {
  const double nu = 2 / (2 / (n - 1) + kExcessKurtosis / n);
  const double h = 2 / (9 * nu);
  const double cube = 1 - h + z * std::sqrt(h);
  return DrawSpread() * std::sqrt(cube * cube * cube);
}

}  // namespace

double DrawSpread() { return std::sqrt(5.0 / 6.0); }

HonestSpread HonestSpreadFor(std::size_t cases) {
  if (cases >= 1 && cases <= static_cast<std::size_t>(kHonestSpreadTableSize)) {
    return kHonestSpreadTable[cases - 1];
  }
  const auto n = static_cast<double>(cases);
  return {static_cast<int>(cases), MeanLimit(n), SdPoint(n, -kQuantile), SdPoint(n, kQuantile)};
}

}  // namespace meresszim
