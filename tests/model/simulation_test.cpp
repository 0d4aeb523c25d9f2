#include "model/simulation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "model/definition.h"
#include "tests/model/scripted_random.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;
using testing::OneErrorDraw;
using testing::ScriptedRandom;

ModelState BuiltInState() {
  auto definition = ParseDefinition(BuiltInDefinitionText());
  return LoadModelState(definition.value(), '.').value();
}

// This build's experiment without random error.
ModelState NoiselessState(std::int16_t transformKind = 0) {
  ModelState state = BuiltInState();
  state.NoiseSigma = 0.0;
  state.TransformKind = transformKind;
  return state;
}

// A source whose draws make the error exactly 0: fifty draws of 0.5 sum to 25.
ScriptedRandom CentredRandom() { return ScriptedRandom({0.5f}); }

double ErrorOf(double sigma, float uniform) {
  ScriptedRandom random(OneErrorDraw(uniform));
  return NormalNoise(0.0, sigma, random);
}

TEST(ToCodedValue, MapsTheRangeLinearlyAndExtrapolates) {
  EXPECT_NEAR(ToCodedValue(13, 0, 240, -4, 4), -3.566667, 5e-7);
  EXPECT_NEAR(ToCodedValue(250, 210, 490, -2, 2), -1.428571, 5e-7);
  EXPECT_EQ(ToCodedValue(0, 0, 240, -4, 4), -4.0);
  EXPECT_EQ(ToCodedValue(240, 0, 240, -4, 4), 4.0);
  EXPECT_EQ(ToCodedValue(300, 0, 240, -4, 4), 6.0);
  EXPECT_EQ(ToCodedValue(-60, 0, 240, -4, 4), -6.0);
  EXPECT_EQ(ToCodedValue(5, 0, 10, 1, -1), 0.0);  // a coded range may run downwards
}

struct ModelCase {
  std::array<double, 3> values;
  std::array<double, 3> coded;
  double y;
  // Names the case in test output.
  friend void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << "x = (" << c.values[0] << ", " << c.values[1] << ", " << c.values[2] << ')';
  }
};

class ModelValueTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelValueTest, GivesTheWorkedExamples) {
  const ModelCase& c = GetParam();
  ModelState state = NoiselessState();
  state.FactorValue.assign(c.values.begin(), c.values.end());
  ScriptedRandom random = CentredRandom();
  EXPECT_NEAR(SimulateResponse(state, random), c.y, 5e-5);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(state.CodedValue[i], c.coded[i], 5e-7) << i;
}

INSTANTIATE_TEST_SUITE_P(
    BuildExperiment, ModelValueTest,
    ::testing::Values(ModelCase{{13, 250, 42}, {-3.566667, -1.428571, -0.32}, 765.4834},
                      ModelCase{{120, 350, 50}, {0, 0, 0}, 317.18},
                      ModelCase{{0, 210, 0}, {-4, -2, -2}, 827.18},
                      ModelCase{{240, 490, 100}, {4, 2, 2}, 209.58},
                      // Factor 3 is not in the model.
                      ModelCase{{13, 250, 100}, {-3.566667, -1.428571, 2}, 765.4834}));

struct SignCase {
  std::int16_t responseSign;
  double startY;
  double centreY;
  // Names the case in test output.
  friend void PrintTo(const SignCase& c, std::ostream* os) { *os << "sign " << c.responseSign; }
};

class ResponseSignTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(ResponseSignTest, OnlyTheSignCountsAndTheConstantStaysOutside) {
  const SignCase& c = GetParam();
  ModelState state = NoiselessState();
  state.ResponseSign = c.responseSign;
  ScriptedRandom random = CentredRandom();
  EXPECT_NEAR(SimulateResponse(state, random), c.startY, 5e-5);
  state.FactorValue = {120, 350, 50};
  EXPECT_NEAR(SimulateResponse(state, random), c.centreY, 5e-5);
}

INSTANTIATE_TEST_SUITE_P(Signs, ResponseSignTest,
                         ::testing::Values(SignCase{1, 765.4834, 317.18},
                                           SignCase{7, 765.4834, 317.18}, SignCase{0, -50, -50},
                                           SignCase{-3, -865.4834, -417.18}));

struct TransformCase {
  std::int16_t kind;
  double expected;  // with the start values, y = 765.4834, and the error e of draws of 0.75
  // Names the case in test output.
  friend void PrintTo(const TransformCase& c, std::ostream* os) { *os << "kind " << c.kind; }
};

// The error of fifty draws of 0.75 with the build's error scale 2: 2 * 12.5 / √5.
const double kE = 2.0 * 12.5 / std::sqrt(5.0);
constexpr double kStartY = 5626303.0 / 7350.0;  // exactly, from the coded start values

class TransformKindTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformKindTest, CombinesModelValueAndError) {
  ModelState state = BuiltInState();
  state.TransformKind = GetParam().kind;
  ScriptedRandom random({0.75f});
  EXPECT_NEAR(SimulateResponse(state, random), GetParam().expected,
              std::fabs(GetParam().expected) * 1e-9);
  EXPECT_EQ(random.calls().size(), 100u) << "the error is drawn whatever the kind";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransformKindTest,
    ::testing::Values(TransformCase{0, kStartY + kE}, TransformCase{1, 1.0 / (kStartY + kE)},
                      TransformCase{2, std::exp(std::log(kStartY) + kE)},
                      TransformCase{3, std::sqrt(kStartY + kE)},
                      // Kinds outside 0..3 give the model value without the error.
                      TransformCase{5, kStartY}, TransformCase{-1, kStartY}));

TEST(SimulateResponse, ReciprocalOfExactlyZeroGivesTheModelValue) {
  ModelState state = NoiselessState(1);
  state.NoiseSigma = 2.0;
  state.ResponseSign = 0;
  state.Coef[11] = -ErrorOf(2.0, 0.75f);  // y + e is then exactly 0
  ScriptedRandom random({0.75f});
  EXPECT_EQ(SimulateResponse(state, random), state.Coef[11]);
}

TEST(SimulateResponse, ReciprocalWithoutErrorGivesTheWorkedExample) {
  ModelState state = NoiselessState(1);
  ScriptedRandom random = CentredRandom();
  EXPECT_NEAR(SimulateResponse(state, random), 0.0013064, 5e-8);
}

TEST(NormalNoise, ReseedsBeforeEveryOneOfFiftyDraws) {
  ScriptedRandom random({0.5f});
  NormalNoise(0.0, 1.0, random);
  std::string expected;
  for (int i = 0; i < 50; ++i) expected += "RD";
  EXPECT_EQ(random.calls(), expected);
}

TEST(NormalNoise, ScalesTheCentredSumByTheSquareRootOfFive) {
  EXPECT_DOUBLE_EQ(ErrorOf(1.0, 0.75f), 12.5 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(ErrorOf(2.0, 0.0f), -2.0 * 25.0 / std::sqrt(5.0));
  ScriptedRandom random({0.5f});
  EXPECT_DOUBLE_EQ(NormalNoise(3.0, 2.0, random), 3.0);
}

TEST(NormalNoise, SigmaZeroGivesExactlyTheMean) {
  ScriptedRandom random({0.9f, 0.1f, 0.3f});
  EXPECT_EQ(NormalNoise(7.25, 0.0, random), 7.25);
}

// The uniforms are summed as 4-byte reals: fifty draws just below 1 round to a sum of 50.
TEST(NormalNoise, SumsTheDrawsAsFourByteReals) {
  const float justBelowOne = std::nextafter(1.0f, 0.0f);
  float sum = 0.0f;
  for (int i = 0; i < 50; ++i) sum += justBelowOne;
  EXPECT_DOUBLE_EQ(ErrorOf(1.0, justBelowOne), (static_cast<double>(sum) - 25.0) / std::sqrt(5.0));
}

// Over many draws from the clock-seeded source, with the clock held still so that the test is
// repeatable: mean 0, standard deviation √(5/6)·σ, never beyond 25/√5·σ.
TEST(NormalNoise, HasTheStatisticsOfTheCentredSum) {
  ClockSeededRandom random([] { return std::uint64_t{42}; });
  constexpr int kDraws = 20000;
  constexpr double kSigma = 2.0;
  const double bound = kSigma * 25.0 / std::sqrt(5.0);
  double sum = 0.0;
  double sumOfSquares = 0.0;
  for (int i = 0; i < kDraws; ++i) {
    const double e = NormalNoise(0.0, kSigma, random);
    ASSERT_LE(std::fabs(e), bound);
    sum += e;
    sumOfSquares += e * e;
  }
  const double mean = sum / kDraws;
  const double sd = std::sqrt(sumOfSquares / kDraws - mean * mean);
  const double expectedSd = std::sqrt(5.0 / 6.0) * kSigma;
  EXPECT_NEAR(mean, 0.0, 4.0 * expectedSd / std::sqrt(kDraws));
  EXPECT_NEAR(sd, expectedSd, 0.03 * expectedSd);
}

TEST(SimulateMeasurement, GivesTheModelValueWhenItIsNotZero) {
  ModelState state = NoiselessState(1);
  ScriptedRandom random = CentredRandom();
  const auto measurement = SimulateMeasurement(state, random);
  ASSERT_TRUE(measurement) << measurement.error();
  EXPECT_NEAR(measurement.value(), 1.0 / kStartY, 1e-15);
}

TEST(SimulateMeasurement, DrawsAgainAfterAZeroResult) {
  ModelState state = NoiselessState(0);
  state.NoiseSigma = 2.0;
  state.ResponseSign = 0;
  state.Coef[11] = -ErrorOf(2.0, 0.75f);  // the first draw gives y + e = 0, the second e = 0
  std::vector<float> draws = OneErrorDraw(0.75f);
  draws.push_back(0.5f);
  ScriptedRandom random(draws);
  const auto measurement = SimulateMeasurement(state, random);
  ASSERT_TRUE(measurement) << measurement.error();
  EXPECT_EQ(measurement.value(), state.Coef[11]);
  EXPECT_EQ(random.calls().size(), 200u);
}

struct UnmeasurableCase {
  const char* name;
  std::int16_t transformKind;
  double constant;
  const char* message;
  std::size_t calls;  // re-seeds and draws until the error
  // Names the case in test output.
  friend void PrintTo(const UnmeasurableCase& c, std::ostream* os) { *os << c.name; }
};

constexpr const char* kZeroMessage = "pontosan 0 eredményt ad";
constexpr const char* kNotFiniteMessage = "nem ad értelmezhető eredményt";

class UnmeasurableModelTest : public ::testing::TestWithParam<UnmeasurableCase> {};

// Without error the model value is the constant alone: a value of exactly 0 would be repeated
// for ever, and a value outside the domain of the transformation is no number at all.
TEST_P(UnmeasurableModelTest, StopsWithAnError) {
  const UnmeasurableCase& c = GetParam();
  ModelState state = NoiselessState(c.transformKind);
  state.ResponseSign = 0;
  // The polynomial is then the coded start value of factor 1, which is negative, so that
  // 0 × polynomial is -0.
  state.Coef = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, c.constant};
  ScriptedRandom random = CentredRandom();
  const auto measurement = SimulateMeasurement(state, random);
  ASSERT_FALSE(measurement);
  EXPECT_THAT(measurement.error(), HasSubstr(c.message));
  EXPECT_EQ(random.calls().size(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnmeasurableModelTest,
    ::testing::Values(UnmeasurableCase{"ZeroSum", 0, 0.0, kZeroMessage, 1000 * 100},
                      UnmeasurableCase{"ZeroReciprocal", 1, 0.0, kZeroMessage, 1000 * 100},
                      UnmeasurableCase{"ZeroRoot", 3, 0.0, kZeroMessage, 1000 * 100},
                      UnmeasurableCase{"NegativeZero", 5, -0.0, kZeroMessage, 1000 * 100},
                      UnmeasurableCase{"LogarithmOfZero", 2, 0.0, kZeroMessage, 1000 * 100},
                      UnmeasurableCase{"LogarithmOfNegative", 2, -5.0, kNotFiniteMessage, 100},
                      UnmeasurableCase{"RootOfNegative", 3, -5.0, kNotFiniteMessage, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimulateMeasurement, OverflowInThePolynomialIsAnError) {
  ModelState state = NoiselessState(0);
  state.Coef[0] = 1e307;
  state.FactorValue[0] = 1e300;  // far beyond the range: extrapolated
  ScriptedRandom random = CentredRandom();
  const auto measurement = SimulateMeasurement(state, random);
  ASSERT_FALSE(measurement);
  EXPECT_THAT(measurement.error(), HasSubstr(kNotFiniteMessage));
}

TEST(SimulateMeasurement, RefusesAModelFactorThatIsNotThere) {
  ModelState state = NoiselessState();
  state.FactorB = 4;
  ScriptedRandom random = CentredRandom();
  const auto measurement = SimulateMeasurement(state, random);
  ASSERT_FALSE(measurement);
  EXPECT_TRUE(random.calls().empty());
}

TEST(SimulateMeasurement, NeverGivesZeroWithTheBuildsExperiment) {
  ModelState state = BuiltInState();
  ClockSeededRandom random;
  for (int i = 0; i < 200; ++i) {
    const auto measurement = SimulateMeasurement(state, random);
    ASSERT_TRUE(measurement) << measurement.error();
    EXPECT_NE(measurement.value(), 0.0);
  }
}

}  // namespace
}  // namespace meresszim
