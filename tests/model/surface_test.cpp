#include "model/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/definition.h"

namespace meresszim {
namespace {

// Two factors, both 0..10 naturally and -1..1 coded (z = (x - 5) / 5), start values 5 and 5, the
// model y = sum of the coefficients given, sign 1, kind 0, no error.
ModelState SmallExperiment(std::array<double, 12> coef) {
  ModelState state;
  state.FactorCount = 2;
  state.FactorMin = {0, 0};
  state.FactorMax = {10, 10};
  state.FactorValue = {5, 5};
  state.CodedMin = {-1, -1};
  state.CodedMax = {1, 1};
  state.CodedValue = {0, 0};
  state.Coef = coef;
  state.FactorA = 1;
  state.FactorB = 2;
  state.ResponseSign = 1;
  return state;
}

// y = (a - 0.2)² + (b + 0.4)² + constant: lowest at a = 0.2, b = -0.4 (x = 6, 3), highest in the
// corner farthest from it, a = -1, b = 1 (x = 0, 10), where y = 3.4 + constant.
ModelState BowlExperiment(double constant = 0) {
  return SmallExperiment({1, 0.2, 1, -0.4, 0, 0, 0, 0, 0, 0, 0, constant});
}

struct ExtremesCase {
  const char* name;
  ModelState state;
  SurfacePoint lowest;
  SurfacePoint highest;
  // Names the case in test output.
  friend void PrintTo(const ExtremesCase& c, std::ostream* os) { *os << c.name; }
};

ModelState WithSign(ModelState state, std::int16_t sign) {
  state.ResponseSign = sign;
  return state;
}

ModelState WithOneModelFactor(ModelState state) {
  state.FactorB = 1;
  return state;
}

ModelState Reversed(ModelState state) {
  state.FactorMin[0] = 10;
  state.FactorMax[0] = 0;
  return state;
}

std::vector<ExtremesCase> ExtremesCases() {
  return {
      {"InsideTheBox", BowlExperiment(), {6, 3, 0}, {0, 10, 3.4}},
      // y = (a - 0.1)² + b: lowest on the edge b = -1 at a = 0.1.
      {"OnAnEdge",
       SmallExperiment({1, 0.1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}),
       {5.5, 0, -1},
       {0, 10, 2.21}},
      // y = 2a - 3b: both extremes in corners.
      {"InCorners",
       SmallExperiment({0, 0, 0, 0, 0, 0, 0, 2, 0, -3, 0, 0}),
       {0, 10, -5},
       {10, 0, 5}},
      // y = ab + 0.1a: a saddle inside, the extremes in corners.
      {"Saddle",
       SmallExperiment({0, 0, 0, 0, 1, 0, 0, 0.1, 0, 0, 0, 0}),
       {0, 10, -1.1},
       {10, 10, 1.1}},
      {"NegativeSign", WithSign(BowlExperiment(10), -1), {0, 10, 6.6}, {6, 3, 10}},
      {"SignZeroLeavesTheConstant", WithSign(BowlExperiment(10), 0), {0, 0, 10}, {0, 0, 10}},
      // y = (z - 0.5)² + (z + 0.1)²: lowest at z = 0.2 (x = 6), highest at z = -1.
      {"EqualModelFactors",
       WithOneModelFactor(SmallExperiment({1, 0.5, 1, -0.1, 0, 0, 0, 0, 0, 0, 0, 0})),
       {6, 6, 0.18},
       {0, 0, 3.06}},
      // Factor 1 runs from 10 down to 0: z = -1 at x = 10.
      {"LimitsInReverseOrder", Reversed(BowlExperiment()), {4, 3, 0}, {10, 10, 3.4}},
  };
}

class ModelExtremesTest : public ::testing::TestWithParam<ExtremesCase> {};

void ExpectPoint(const SurfacePoint& actual, const SurfacePoint& expected) {
  EXPECT_NEAR(actual.a, expected.a, 1e-9);
  EXPECT_NEAR(actual.b, expected.b, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST_P(ModelExtremesTest, AreFoundExactly) {
  const ExtremesCase& c = GetParam();
  const ModelExtremes extremes = FindModelExtremes(c.state);
  ExpectPoint(extremes.lowest, c.lowest);
  ExpectPoint(extremes.highest, c.highest);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelExtremesTest, ::testing::ValuesIn(ExtremesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// No place of a fine grid lies beyond the extremes found, for models drawn at random.
TEST(ModelExtremes, NoGridPointLiesBeyondThem) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coefficient(-3, 3);
  for (int model = 0; model < 200; ++model) {
    std::array<double, 12> coef{};
    for (double& c : coef) c = coefficient(random);
    const ModelState state = SmallExperiment(coef);
    const ModelExtremes extremes = FindModelExtremes(state);
    EXPECT_DOUBLE_EQ(ModelValueAt(state, extremes.lowest.a, extremes.lowest.b), extremes.lowest.y);
    for (int i = 0; i <= 50; ++i) {
      for (int j = 0; j <= 50; ++j) {
        const double y = ModelValueAt(state, i / 5.0, j / 5.0);
        ASSERT_GE(y, extremes.lowest.y - 1e-9) << "model " << model;
        ASSERT_LE(y, extremes.highest.y + 1e-9) << "model " << model;
      }
    }
  }
}

TEST(ModelExtremes, OfTheBuiltInExperiment) {
  const auto state = LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.');
  const ModelExtremes extremes = FindModelExtremes(state.value());
  ExpectPoint(extremes.lowest, {240, 210, 33.58});
  ExpectPoint(extremes.highest, {0, 490, 1003.18});
}

ModelState WithKind(ModelState state, std::int16_t kind, double sigma = 0) {
  state.TransformKind = kind;
  state.NoiseSigma = sigma;
  return state;
}

struct MeasuredCase {
  const char* name;
  ModelState state;
  std::optional<double> largest;  // the measured value without error
  std::optional<double> smallest;
  // Names the case in test output.
  friend void PrintTo(const MeasuredCase& c, std::ostream* os) { *os << c.name; }
};

// The bowl plus 1 has y from 1 at (6, 3) to 4.4 at (0, 10).
std::vector<MeasuredCase> MeasuredCases() {
  return {
      {"Sum", WithKind(BowlExperiment(1), 0), 4.4, 1},
      {"ReciprocalTurnsTheOrder", WithKind(BowlExperiment(1), 1), 1, 1 / 4.4},
      {"ReciprocalOfANegativeModel", WithKind(WithSign(BowlExperiment(-1), -1), 1), -1 / 4.4, -1},
      {"ReciprocalAcrossZeroHasNoBound", WithKind(BowlExperiment(-1), 1), std::nullopt,
       std::nullopt},
      {"Logarithmic", WithKind(BowlExperiment(1), 2), 4.4, 1},
      {"LogarithmicWithoutValueBelowZero", WithKind(BowlExperiment(-1), 2), 2.4, std::nullopt},
      {"SquareRoot", WithKind(BowlExperiment(1), 3), std::sqrt(4.4), 1},
      {"SquareRootWithoutValueBelowZero", WithKind(BowlExperiment(-1), 3), std::sqrt(2.4),
       std::nullopt},
      {"OtherKind", WithKind(BowlExperiment(1), 7), 4.4, 1},
  };
}

class MeasuredExtremesTest : public ::testing::TestWithParam<MeasuredCase> {};

void ExpectMeasured(const ModelState& state, const std::optional<SurfacePoint>& point,
                    std::optional<double> expected) {
  ASSERT_EQ(point.has_value(), expected.has_value());
  if (expected) {
    EXPECT_NEAR(NoErrorValue(state.TransformKind, point->y), *expected, 1e-12);
  }
}

TEST_P(MeasuredExtremesTest, FollowTheTransformation) {
  const MeasuredCase& c = GetParam();
  const MeasuredExtremes extremes = FindMeasuredExtremes(c.state);
  ExpectMeasured(c.state, extremes.largest, c.largest);
  ExpectMeasured(c.state, extremes.smallest, c.smallest);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MeasuredExtremesTest, ::testing::ValuesIn(MeasuredCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct RiskCase {
  const char* name;
  ModelState state;
  std::optional<RiskKind> box;
  std::optional<RiskKind> start;  // y = 0.2 + constant at the start values
  // Names the case in test output.
  friend void PrintTo(const RiskCase& c, std::ostream* os) { *os << c.name; }
};

ModelState FlatZero() { return SmallExperiment({}); }

// An error draw reaches 25/√5·σ: 1.118 for σ = 0.1, 11.18 for σ = 1.
std::vector<RiskCase> RiskCases() {
  return {
      {"SumNeverFails", WithKind(BowlExperiment(-1), 0, 1), std::nullopt, std::nullopt},
      {"SquareRootFarFromZero", WithKind(BowlExperiment(12), 3, 1), std::nullopt, std::nullopt},
      {"SquareRootWithinOneDraw", WithKind(BowlExperiment(11), 3, 1), RiskKind::Fails,
       std::nullopt},
      {"SquareRootWithinOneDrawAtTheStart", WithKind(BowlExperiment(1), 3, 1), RiskKind::Fails,
       RiskKind::Fails},
      {"SquareRootBelowZeroWithoutError", WithKind(BowlExperiment(-0.1), 3, 0), RiskKind::Fails,
       std::nullopt},
      {"LogarithmAboveZero", WithKind(BowlExperiment(0.01), 2, 5), std::nullopt, std::nullopt},
      {"LogarithmBelowZero", WithKind(BowlExperiment(-0.01), 2, 0), RiskKind::Fails, std::nullopt},
      {"ReciprocalFarFromZero", WithKind(BowlExperiment(1.2), 1, 0.1), std::nullopt, std::nullopt},
      {"ReciprocalWithinOneDraw", WithKind(BowlExperiment(1.1), 1, 0.1), RiskKind::Explodes,
       std::nullopt},
      {"ReciprocalAcrossZero", WithKind(BowlExperiment(-1), 1, 0), RiskKind::Explodes,
       std::nullopt},
      {"ReciprocalAtTheStart", WithKind(BowlExperiment(-0.5), 1, 0.1), RiskKind::Explodes,
       RiskKind::Explodes},
      {"OtherKindNeverFails", WithKind(BowlExperiment(-1), 9, 1), std::nullopt, std::nullopt},
      // y = 0 everywhere, and no draw moves the result away from it.
      {"SumOfZeroWithoutError", WithKind(FlatZero(), 0, 0), std::nullopt, RiskKind::NoMeasurement},
      {"ReciprocalOfZeroWithoutError", WithKind(FlatZero(), 1, 0), RiskKind::Explodes,
       RiskKind::NoMeasurement},
      {"OtherKindAtZero", WithKind(FlatZero(), 9, 1), std::nullopt, RiskKind::NoMeasurement},
      {"SumOfZeroWithError", WithKind(FlatZero(), 0, 1), std::nullopt, std::nullopt},
  };
}

class RiskTest : public ::testing::TestWithParam<RiskCase> {};

TEST_P(RiskTest, IsFoundInTheBoxAndAtTheStart) {
  const RiskCase& c = GetParam();
  const auto box = FindBoxRisk(c.state);
  const auto start = FindStartRisk(c.state);
  EXPECT_EQ(box ? std::optional(box->kind) : std::nullopt, c.box);
  EXPECT_EQ(start ? std::optional(start->kind) : std::nullopt, c.start);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RiskTest, ::testing::ValuesIn(RiskCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The place named is one where the risk is real: y = 0 where the reciprocal changes sign.
TEST(BoxRisk, NamesAPlaceWhereTheReciprocalExplodes) {
  const ModelState state = WithKind(BowlExperiment(-1), 1, 0);
  const auto risk = FindBoxRisk(state);
  ASSERT_TRUE(risk);
  EXPECT_NEAR(ModelValueAt(state, risk->where.a, risk->where.b), 0, 1e-12);
  EXPECT_GE(risk->where.a, 0);
  EXPECT_LE(risk->where.b, 10);
}

// y = a² + b² touches 0 at the centre only, where a draw can take y + e to 0.
TEST(BoxRisk, NamesWhereTheReciprocalTouchesZero) {
  const auto risk = FindBoxRisk(WithKind(SmallExperiment({1, 0, 1}), 1, 0.1));
  ASSERT_TRUE(risk);
  ExpectPoint(risk->where, {5, 5, 0});
}

TEST(BoxRisk, NamesTheLowestPlaceForTheSquareRoot) {
  const auto risk = FindBoxRisk(WithKind(BowlExperiment(1), 3, 1));
  ASSERT_TRUE(risk);
  ExpectPoint(risk->where, {6, 3, 1});
}

}  // namespace
}  // namespace meresszim
