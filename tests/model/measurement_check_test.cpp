#include "model/measurement_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/definition.h"
#include "model/surface.h"

namespace meresszim {
namespace {

constexpr double kSigma = 2;

// The built-in experiment at its start values, where y = 765.4834, with the kind given.
ModelState AtStart(std::int16_t kind) {
  ModelState state = LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.').value();
  state.TransformKind = kind;
  state.NoiseSigma = kSigma;
  return state;
}

double StartY(const ModelState& state) { return ModelValueAt(state, 13, 250); }

// What a measurement gives at the start values with the error e.
double Measured(std::int16_t kind, double y, double e) {
  switch (kind) {
    case 0:
      return y + e;
    case 1:
      return 1 / (y + e);
    case 2:
      return std::exp(std::log(y) + e);
    default:
      return std::sqrt(y + e);
  }
}

class ImpliedDrawTest : public ::testing::TestWithParam<int> {};

// A draw of 1.5σ is found again from the value; 15σ is beyond the 11.18σ that 50 draws reach.
TEST_P(ImpliedDrawTest, IsFoundAgainFromTheValue) {
  const auto kind = static_cast<std::int16_t>(GetParam());
  const ModelState state = AtStart(kind);
  const double y = StartY(state);
  const CaseJudgement possible = JudgeMeasurement(state, Measured(kind, y, 1.5 * kSigma));
  EXPECT_EQ(possible.verdict, CaseVerdict::Possible);
  EXPECT_NEAR(possible.draw.value(), 1.5, 1e-9);
  const CaseJudgement beyond = JudgeMeasurement(state, Measured(kind, y, -15 * kSigma));
  EXPECT_EQ(beyond.verdict, CaseVerdict::DrawTooLarge);
  EXPECT_NEAR(beyond.draw.value(), -15, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImpliedDrawTest, ::testing::Values(0, 1, 2, 3));

TEST(JudgeMeasurement, RefusesValuesNoTransformationGives) {
  EXPECT_EQ(JudgeMeasurement(AtStart(2), -1).verdict, CaseVerdict::NotFromTransformation);
  EXPECT_EQ(JudgeMeasurement(AtStart(3), -1).verdict, CaseVerdict::NotFromTransformation);
  EXPECT_EQ(JudgeMeasurement(AtStart(0), 0).verdict, CaseVerdict::NotFromTransformation);
  // A kind without error gives y and nothing else.
  ModelState other = AtStart(5);
  EXPECT_EQ(JudgeMeasurement(other, StartY(other)).verdict, CaseVerdict::Possible);
  EXPECT_EQ(JudgeMeasurement(other, StartY(other) + 1).verdict, CaseVerdict::NotFromTransformation);
}

TEST(JudgeMeasurement, NamesAFactorOutsideItsRange) {
  ModelState state = AtStart(0);
  state.FactorValue[2] = 101;
  const CaseJudgement judgement = JudgeMeasurement(state, 700);
  EXPECT_EQ(judgement.verdict, CaseVerdict::FactorOutOfRange);
  EXPECT_EQ(judgement.factor, 3);
}

// Draws as the simulation makes them: 50 uniform numbers, less 25, over √5.
std::vector<double> HonestDraws(int count, double spread) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> uniform(0, 1);
  std::vector<double> draws;
  for (int i = 0; i < count; ++i) {
    float sum = 0;
    for (int k = 0; k < 50; ++k) sum += uniform(random);
    draws.push_back(spread * (sum - 25) / std::sqrt(5.0));
  }
  return draws;
}

TEST(SummariseDraws, HonestDrawsAreInRangeAndWiderOnesAreNot) {
  const ModelState state = AtStart(1);
  EXPECT_TRUE(SummariseDraws(state, HonestDraws(200, 1))->InRange());
  EXPECT_FALSE(SummariseDraws(state, HonestDraws(200, 1.3))->InRange());
  EXPECT_FALSE(SummariseDraws(state, HonestDraws(200, 0.7))->InRange());
  std::vector<double> shifted = HonestDraws(200, 1);
  for (double& draw : shifted) draw += 0.5;
  EXPECT_FALSE(SummariseDraws(state, shifted)->InRange());
}

TEST(SummariseDraws, NothingWithoutError) {
  ModelState state = AtStart(1);
  state.NoiseSigma = 0;
  EXPECT_FALSE(SummariseDraws(state, {0.1, 0.2}));
  EXPECT_FALSE(SummariseDraws(AtStart(4), {0.1, 0.2}));
}

}  // namespace
}  // namespace meresszim
