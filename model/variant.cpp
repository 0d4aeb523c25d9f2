#include "model/variant.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/surface.h"

namespace meresszim {
namespace {

constexpr int kMaxDraws = 100;
constexpr double kShiftShare = 0.5;
constexpr double kScaleLow = 0.8;
constexpr double kScaleHigh = 1.25;

// A uniform draw in [low, high) from the generator's raw output, the same on every platform.
double Uniform(std::mt19937_64& generator, double low, double high) {
  const double unit = static_cast<double>(generator() >> 11) * 0x1.0p-53;
  return low + unit * (high - low);
}

bool Coin(std::mt19937_64& generator) { return (generator() >> 63) != 0; }

std::size_t Index(std::int16_t factor) { return static_cast<std::size_t>(factor - 1); }

double DrawShift(std::mt19937_64& generator, const ModelState& base, std::int16_t factor) {
  const auto i = Index(factor);
  const double half = std::abs(base.CodedMax[i] - base.CodedMin[i]) / 2;
  return Uniform(generator, -kShiftShare, kShiftShare) * half;
}

// The coefficients of one model factor: the centres of its square, its cross factor and its
// linear term, and the slope of its linear term.
struct FactorTerms {
  int square;
  int cross;
  int linear;
  int slope;
};
constexpr FactorTerms kTermsA{1, 5, 8, 7};
constexpr FactorTerms kTermsB{3, 6, 10, 9};

// z becomes m − z with m = CodedMin + CodedMax, which maps the factor's coded range onto
// itself: each centre c becomes m − c, and the cross and linear terms change sign.
void Mirror(ModelState& state, std::int16_t factor, const FactorTerms& terms) {
  const auto i = Index(factor);
  const double m = state.CodedMin[i] + state.CodedMax[i];
  auto& c = state.Coef;
  for (int k : {terms.square, terms.cross, terms.linear}) c[k] = m - c[k];
  c[4] = -c[4];
  c[terms.slope] = -c[terms.slope];
}

ModelState Changed(const ModelState& base, const Variant& variant) {
  ModelState state = base;
  if (variant.mirrorA) Mirror(state, base.FactorA, kTermsA);
  if (variant.mirrorB) Mirror(state, base.FactorB, kTermsB);
  auto& c = state.Coef;
  for (int k : {kTermsA.square, kTermsA.cross, kTermsA.linear}) c[k] += variant.shiftA;
  for (int k : {kTermsB.square, kTermsB.cross, kTermsB.linear}) c[k] += variant.shiftB;
  for (int k : {0, 2, 4, 7, 9}) c[k] *= variant.scale;
  return state;
}

Variant Draw(std::mt19937_64& generator, const ModelState& base, std::uint64_t seed) {
  const bool oneFactor = base.FactorA == base.FactorB;
  Variant variant;
  variant.seed = seed;
  variant.mirrorA = Coin(generator);
  variant.mirrorB = oneFactor ? variant.mirrorA : Coin(generator);
  variant.shiftA = DrawShift(generator, base, base.FactorA);
  variant.shiftB = oneFactor ? variant.shiftA : DrawShift(generator, base, base.FactorB);
  // Drawn on a log scale, so that shrinking and growing are equally likely.
  variant.scale = std::exp(Uniform(generator, std::log(kScaleLow), std::log(kScaleHigh)));
  variant.state = Changed(base, variant);
  return variant;
}

// The corners of the box in the two model factors (the two ends when they are one factor).
std::vector<SurfacePoint> Corners(const ModelState& state) {
  const auto a = Index(state.FactorA);
  const auto b = Index(state.FactorB);
  std::vector<SurfacePoint> corners;
  for (double x : {state.FactorMin[a], state.FactorMax[a]}) {
    if (a == b) {
      corners.push_back({x, x, 0.0});
      continue;
    }
    for (double w : {state.FactorMin[b], state.FactorMax[b]}) corners.push_back({x, w, 0.0});
  }
  return corners;
}

// Each term of the polynomial is largest in size at a corner, and y lies between its extremes:
// finite at all of them, y is finite throughout the box.
bool FiniteInBox(const ModelState& state) {
  const auto finite = [](double value) { return std::isfinite(value); };
  if (!std::ranges::all_of(state.Coef, finite)) return false;
  const ModelExtremes extremes = FindModelExtremes(state);
  if (!finite(extremes.lowest.y) || !finite(extremes.highest.y)) return false;
  return std::ranges::all_of(Corners(state), [&](const SurfacePoint& corner) {
    return finite(ModelValueAt(state, corner.a, corner.b));
  });
}

bool Sound(const ModelState& state) {
  return FiniteInBox(state) && !FindBoxRisk(state) && !FindStartRisk(state);
}

// The largest share of a model factor's range between two places.
double Distance(const ModelState& state, const SurfacePoint& p, const SurfacePoint& q) {
  const auto a = Index(state.FactorA);
  const auto b = Index(state.FactorB);
  return std::max(std::abs(p.a - q.a) / std::abs(state.FactorMax[a] - state.FactorMin[a]),
                  std::abs(p.b - q.b) / std::abs(state.FactorMax[b] - state.FactorMin[b]));
}

// A side that the base has no extreme on cannot stay where it was.
bool MovedAway(const ModelState& base, const std::optional<SurfacePoint>& from,
               const std::optional<SurfacePoint>& to) {
  if (!from) return true;
  return to && Distance(base, *from, *to) >= kLeastExtremeMove;
}

bool ExtremesMoved(const ModelState& base, const MeasuredExtremes& from,
                   const ModelState& variant) {
  const MeasuredExtremes to = FindMeasuredExtremes(variant);
  return MovedAway(base, from.largest, to.largest) && MovedAway(base, from.smallest, to.smallest);
}

}  // namespace

Result<Variant> DrawVariant(const ModelState& base, std::uint64_t seed) {
  if (!FiniteInBox(base)) {
    return Error{
        "A kísérlet polinomja a tartományban túlcsordul (túl nagy együtthatók), "
        "ebből nem készül változat."};
  }
  const MeasuredExtremes baseExtremes = FindMeasuredExtremes(base);
  std::mt19937_64 generator(seed);
  bool anySound = false;
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    Variant variant = Draw(generator, base, seed);
    if (!Sound(variant.state)) continue;
    anySound = true;
    if (ExtremesMoved(base, baseExtremes, variant.state)) return variant;
  }
  const std::string head =
      "A kísérletből " + std::to_string(kMaxDraws) + " húzás után sem lett olyan változat, ";
  if (!anySound) {
    return Error{head +
                 "amelynek mérései a tartomány minden pontján és a kezdőértékeknél elvégezhetők."};
  }
  return Error{head +
               "amelynek legnagyobb és legkisebb mért értéke is legalább a modellfaktor "
               "tartományának 10 %-ával odébb van, mint az alapkísérletben."};
}

}  // namespace meresszim
