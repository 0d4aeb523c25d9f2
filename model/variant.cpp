#include "model/variant.h"

#include <cmath>
#include <random>

#include "model/surface.h"

namespace meresszim {
namespace {

constexpr int kMaxDraws = 100;
constexpr double kShiftShare = 0.25;
constexpr double kScaleLow = 0.8;
constexpr double kScaleHigh = 1.25;

// A uniform draw in [low, high) from the generator's raw output, the same on every platform.
double Uniform(std::mt19937_64& generator, double low, double high) {
  const double unit = static_cast<double>(generator() >> 11) * 0x1.0p-53;
  return low + unit * (high - low);
}

double DrawShift(std::mt19937_64& generator, const ModelState& base, std::int16_t factor) {
  const auto i = static_cast<std::size_t>(factor - 1);
  const double half = std::abs(base.CodedMax[i] - base.CodedMin[i]) / 2;
  return Uniform(generator, -kShiftShare, kShiftShare) * half;
}

ModelState Moved(const ModelState& base, double shiftA, double shiftB, double scale) {
  ModelState state = base;
  auto& c = state.Coef;
  for (int k : {1, 5, 8}) c[k] += shiftA;
  for (int k : {3, 6, 10}) c[k] += shiftB;
  for (int k : {0, 2, 4, 7, 9}) c[k] *= scale;
  return state;
}

bool Sound(const ModelState& state) { return !FindBoxRisk(state) && !FindStartRisk(state); }

}  // namespace

Result<Variant> DrawVariant(const ModelState& base, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    Variant variant;
    variant.seed = seed;
    variant.shiftA = DrawShift(generator, base, base.FactorA);
    variant.shiftB =
        base.FactorA == base.FactorB ? variant.shiftA : DrawShift(generator, base, base.FactorB);
    // Drawn on a log scale, so that shrinking and growing are equally likely.
    variant.scale = std::exp(Uniform(generator, std::log(kScaleLow), std::log(kScaleHigh)));
    variant.state = Moved(base, variant.shiftA, variant.shiftB, variant.scale);
    if (Sound(variant.state)) return variant;
  }
  return Error{"A kísérletből " + std::to_string(kMaxDraws) +
               " húzás után sem lett olyan változat, amelynek mérései a tartomány minden "
               "pontján és a kezdőértékeknél elvégezhetők."};
}

}  // namespace meresszim
