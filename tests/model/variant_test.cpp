#include "model/variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "model/definition.h"
#include "model/definition_writing.h"
#include "model/simulation.h"
#include "model/surface.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;

ModelState BuiltIn() {
  return LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), ',').value();
}

ModelState ReadBack(const std::string& text, char separator) {
  return LoadModelState(ParseDefinition(text).value(), separator).value();
}

// The built-in experiment reduced to its first factor: a curve in X1.
ModelState OneModelFactor() {
  ModelState base = BuiltIn();
  base.FactorB = 1;
  return base;
}

// The built-in box holding a bowl, measured as it is, whose lowest point lies inside:
// y = (a - 0.8)² + (b + 0.8)² in coded units, lowest at X1 = 144, X2 = 294.
ModelState Bowl() {
  ModelState state = BuiltIn();
  state.Coef = {1, 0.8, 1, -0.8, 0, 0, 0, 0, 0, 0, 0, 0};
  state.TransformKind = 0;
  return state;
}

// The bowl tilted and twisted: every coefficient of the polynomial plays.
ModelState TiltedBowl() {
  ModelState state = Bowl();
  state.Coef = {1, 0.8, 1.5, -0.8, 0.5, 0.3, -0.2, 0.4, 0.1, -0.3, 0.2, 0};
  return state;
}

std::vector<Variant> Variants(const ModelState& base, int count) {
  std::vector<Variant> variants;
  for (int seed = 0; seed < count; ++seed) {
    auto variant = DrawVariant(base, static_cast<std::uint64_t>(seed));
    EXPECT_TRUE(variant) << "seed " << seed << ": " << variant.error();
    if (variant) variants.push_back(variant.value());
  }
  return variants;
}

std::size_t Factor(std::int16_t factor) { return static_cast<std::size_t>(factor - 1); }

// Where a place lies in the box, each model factor's range cut into halves: 0..3.
int Quadrant(const ModelState& state, const SurfacePoint& place) {
  const auto a = Factor(state.FactorA);
  const auto b = Factor(state.FactorB);
  const bool upperA = place.a > (state.FactorMin[a] + state.FactorMax[a]) / 2;
  const bool upperB = place.b > (state.FactorMin[b] + state.FactorMax[b]) / 2;
  return 2 * upperA + upperB;
}

// The larger of the two moves in shares of each factor's range.
double Move(const ModelState& state, const SurfacePoint& from, const SurfacePoint& to) {
  const auto a = Factor(state.FactorA);
  const auto b = Factor(state.FactorB);
  return std::max(std::abs(to.a - from.a) / (state.FactorMax[a] - state.FactorMin[a]),
                  std::abs(to.b - from.b) / (state.FactorMax[b] - state.FactorMin[b]));
}

// Exact digits with a dot read back to the very same state in either locale.
TEST(DefinitionText, ReadsBackToTheSameState) {
  const Variant variant = DrawVariant(BuiltIn(), 3).value();
  for (char separator : {'.', ','}) {
    const ModelState back = ReadBack(DefinitionText(variant.state, "x"), separator);
    EXPECT_EQ(back.Coef, variant.state.Coef);
    EXPECT_EQ(back.FactorValue, variant.state.FactorValue);
    EXPECT_EQ(back.CodedMin, variant.state.CodedMin);
    EXPECT_EQ(back.NoiseSigma, variant.state.NoiseSigma);
    EXPECT_EQ(back.FactorB, variant.state.FactorB);
    EXPECT_EQ(back.SeriesModeEnabled, variant.state.SeriesModeEnabled);
  }
}

// The variant's surface is the base's, read at the mirrored and moved coded place and scaled:
// y'(za, zb) - c11 = scale · (y(ta, tb) - c11), with t = m - z + shift when the factor is
// turned round (m = CodedMin + CodedMax) and t = z - shift otherwise.
void ExpectTransformedBase(const ModelState& base, const Variant& variant) {
  const auto coded = [&](std::int16_t factor, double share) {
    const auto i = Factor(factor);
    return base.CodedMin[i] + share * (base.CodedMax[i] - base.CodedMin[i]);
  };
  const auto moved = [&](std::int16_t factor, bool mirror, double shift, double z) {
    const auto i = Factor(factor);
    return mirror ? base.CodedMin[i] + base.CodedMax[i] - z + shift : z - shift;
  };
  const double c11 = base.Coef[11];
  for (double shareA : {0.0, 0.3, 1.0}) {
    for (double shareB : {0.0, 0.6, 1.0}) {
      const double za = coded(base.FactorA, shareA);
      const double zb = base.FactorA == base.FactorB ? za : coded(base.FactorB, shareB);
      const double ta = moved(base.FactorA, variant.mirrorA, variant.shiftA, za);
      const double tb = moved(base.FactorB, variant.mirrorB, variant.shiftB, zb);
      const double expected = variant.scale * (ModelValue(base, ta, tb) - c11);
      EXPECT_NEAR(ModelValue(variant.state, za, zb) - c11, expected,
                  1e-9 * (1 + std::abs(expected)))
          << "seed " << variant.seed << " at " << za << ", " << zb;
    }
  }
}

TEST(DrawVariant, TurnsMovesAndScalesTheBaseSurface) {
  for (const ModelState& base : {BuiltIn(), OneModelFactor(), TiltedBowl()}) {
    bool mirrored = false;
    for (const Variant& variant : Variants(base, 20)) {
      ExpectTransformedBase(base, variant);
      mirrored = mirrored || variant.mirrorA || variant.mirrorB;
    }
    EXPECT_TRUE(mirrored);
  }
}

// With one model factor the curve is turned and moved as a whole: one turn, one shift.
TEST(DrawVariant, MovesOneModelFactorAsOne) {
  for (const Variant& variant : Variants(OneModelFactor(), 20)) {
    EXPECT_EQ(variant.mirrorA, variant.mirrorB);
    EXPECT_EQ(variant.shiftA, variant.shiftB);
  }
}

TEST(DrawVariant, TheSameSeedGivesTheSameVariant) {
  const Variant first = DrawVariant(BuiltIn(), 42).value();
  const Variant again = DrawVariant(BuiltIn(), 42).value();
  EXPECT_EQ(first.state.Coef, again.state.Coef);
  EXPECT_NE(first.state.Coef, DrawVariant(BuiltIn(), 43).value().state.Coef);
}

// Every variant's largest and smallest measured value lies at least a tenth of a model
// factor's range from the base's, and over a class the places spread over the box. The
// built-in experiment has both extremes in corners, the bowl its lowest value inside.
struct SpreadCase {
  const char* name;
  ModelState base;
  std::size_t quadrants;  // how many quarters of the box each extreme reaches over 30 variants
};

TEST(DrawVariant, MovesBothExtremesAndSpreadsThemOverTheBox) {
  for (const auto& [name, base, quadrants] :
       {SpreadCase{"built-in", BuiltIn(), 3}, SpreadCase{"bowl", Bowl(), 3}}) {
    SCOPED_TRACE(name);
    const MeasuredExtremes from = FindMeasuredExtremes(base);
    ASSERT_TRUE(from.largest && from.smallest);
    std::set<int> largest;
    std::set<int> smallest;
    for (const Variant& variant : Variants(base, 30)) {
      const MeasuredExtremes to = FindMeasuredExtremes(variant.state);
      ASSERT_TRUE(to.largest && to.smallest) << "seed " << variant.seed;
      EXPECT_GE(Move(base, *from.largest, *to.largest), 0.1) << "seed " << variant.seed;
      EXPECT_GE(Move(base, *from.smallest, *to.smallest), 0.1) << "seed " << variant.seed;
      largest.insert(Quadrant(base, *to.largest));
      smallest.insert(Quadrant(base, *to.smallest));
    }
    EXPECT_GE(largest.size(), quadrants);
    EXPECT_GE(smallest.size(), quadrants);
  }
}

// The built-in experiment measures 1/(y + e): no error draw may take y + e near 0 anywhere in
// the box, nor out of it at the start values. Checked on a grid, apart from the exact search.
TEST(DrawVariant, KeepsEveryMeasurementOfTheBoxSound) {
  const ModelState base = BuiltIn();
  const double bound = 25 / std::sqrt(5.0) * base.NoiseSigma;
  for (const Variant& variant : Variants(base, 30)) {
    const ModelState& v = variant.state;
    for (int i = 0; i <= 40; ++i) {
      for (int j = 0; j <= 40; ++j) {
        const double y = ModelValueAt(v, 240.0 * i / 40, 210 + 280.0 * j / 40);
        ASSERT_GT(std::abs(y), bound) << "seed " << variant.seed << " at " << i << ", " << j;
      }
    }
    EXPECT_GT(std::abs(ModelValueAt(v, v.FactorValue[0], v.FactorValue[1])), bound);
  }
}

TEST(DrawVariant, RefusesABaseWhosePolynomialOverflows) {
  for (const auto& [k, value] : {std::pair{0, 1e308}, {2, -1e308}, {9, 1e308}, {4, 1e308}}) {
    for (std::int16_t kind : {0, 1}) {
      ModelState base = BuiltIn();
      base.Coef[k] = value;
      base.TransformKind = kind;
      const auto variant = DrawVariant(base, 1);
      ASSERT_FALSE(variant) << "coefficient " << k << ", kind " << kind;
      EXPECT_THAT(variant.error(), HasSubstr("túlcsordul"));
    }
  }
}

// A base whose slope in a is near overflow: variants moved or grown overflow in a corner, and
// none of them is given out.
TEST(DrawVariant, GivesNoVariantThatOverflows) {
  ModelState base = Bowl();
  base.Coef[7] = 0.2 * std::numeric_limits<double>::max();  // |a - c8| ≤ 4 in the base
  for (const Variant& variant : Variants(base, 10)) {
    for (double a : {0.0, 240.0}) {
      for (double b : {210.0, 490.0}) {
        EXPECT_TRUE(std::isfinite(ModelValueAt(variant.state, a, b))) << "seed " << variant.seed;
      }
    }
  }
}

// A flat surface has its extremes everywhere: no variant moves them, and the base is refused.
TEST(DrawVariant, RefusesABaseWhoseExtremesCannotMove) {
  ModelState base = Bowl();
  base.ResponseSign = 0;
  const auto variant = DrawVariant(base, 1);
  ASSERT_FALSE(variant);
  EXPECT_THAT(variant.error(), HasSubstr("10 %-ával odébb"));
}

}  // namespace
}  // namespace meresszim
