#include "model/measurement_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/definition.h"
#include "model/random_source.h"
#include "model/simulation.h"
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

TEST(JudgeMeasurement, NamesAFactorOutsideItsRangeOrBlank) {
  ModelState state = AtStart(0);
  state.FactorValue[2] = 101;
  const CaseJudgement outside = JudgeMeasurement(state, 700);
  EXPECT_EQ(outside.verdict, CaseVerdict::FactorOutOfRange);
  EXPECT_EQ(outside.factor, 3);
  state.FactorValue[1] = std::nan("");
  const CaseJudgement blank = JudgeMeasurement(state, 700);
  EXPECT_EQ(blank.verdict, CaseVerdict::FactorMissing);
  EXPECT_EQ(blank.factor, 2);
}

// A value written with few digits stands for any value that rounds to it: its draw is known
// within the slack that the rounding leaves.
TEST(JudgeMeasurement, GivesTheSlackOfTheWrittenDigits) {
  const ModelState state = AtStart(0);
  const CaseJudgement judgement = JudgeMeasurement(state, 765);  // y = 765.4834, σ = 2
  EXPECT_NEAR(judgement.draw.value(), -0.4834 / kSigma, 1e-4);
  EXPECT_NEAR(judgement.drawSlack, 0.5 / kSigma, 1e-9);
  EXPECT_LT(JudgeMeasurement(state, StartY(state)).drawSlack, 1e-12);
}

// The program's random source, its clock ticking once per reading from a fixed start.
ClockSeededRandom TickingRandom(std::uint64_t start) {
  return ClockSeededRandom([tick = start]() mutable { return tick++; });
}

// Draws as the simulation makes them (in units of σ), times `spread`.
std::vector<ImpliedDraw> HonestDraws(std::size_t count, double spread, RandomSource& random) {
  std::vector<ImpliedDraw> draws;
  for (std::size_t i = 0; i < count; ++i) draws.push_back({spread * NormalNoise(0, 1, random)});
  return draws;
}

std::vector<ImpliedDraw> HonestDraws(std::size_t count, double spread) {
  ClockSeededRandom random = TickingRandom(11);
  return HonestDraws(count, spread, random);
}

TEST(SummariseDraws, HonestDrawsAreInRangeAndWiderOnesAreNot) {
  const ModelState state = AtStart(1);
  EXPECT_TRUE(SummariseDraws(state, HonestDraws(200, 1))->InRange());
  EXPECT_FALSE(SummariseDraws(state, HonestDraws(200, 1.3))->InRange());
  EXPECT_FALSE(SummariseDraws(state, HonestDraws(200, 0.7))->InRange());
  std::vector<ImpliedDraw> shifted = HonestDraws(200, 1);
  for (ImpliedDraw& draw : shifted) draw.value += 0.5;
  EXPECT_FALSE(SummariseDraws(state, shifted)->InRange());
}

// Draws without noise are out of range from two on; rounding that could hide the spread, or
// the shift, of the values before rounding brings them back in.
TEST(SummariseDraws, WeighsTheSlackOfRounding) {
  const ModelState state = AtStart(0);
  EXPECT_FALSE(SummariseDraws(state, {{1e-13}, {-1e-13}})->InRange());
  EXPECT_TRUE(SummariseDraws(state, {{0.01, 0.3}, {-0.01, 0.3}})->InRange());
  std::vector<ImpliedDraw> shifted = HonestDraws(200, 1);
  for (ImpliedDraw& draw : shifted) draw = {draw.value + 0.5, 0.45};
  EXPECT_TRUE(SummariseDraws(state, shifted)->InRange());
  std::vector<ImpliedDraw> wide = HonestDraws(200, 1.3);
  for (ImpliedDraw& draw : wide) draw.slack = 0.4;
  EXPECT_TRUE(SummariseDraws(state, wide)->InRange());
}

TEST(SummariseDraws, NothingWithoutError) {
  ModelState state = AtStart(1);
  state.NoiseSigma = 0;
  EXPECT_FALSE(SummariseDraws(state, {{0.1}, {0.2}}));
  EXPECT_FALSE(SummariseDraws(AtStart(4), {{0.1}, {0.2}}));
}

// Honest files of the simulation's own draws fall outside the mean's range about once in 1000,
// and below or above the standard deviation's about once in 2000 each: together about once in
// 500. Sizes from the table and beyond it.
TEST(HonestSpread, HoldsForSimulatedHonestFiles) {
  const ModelState state = AtStart(0);
  ClockSeededRandom random = TickingRandom(2026);
  constexpr int kFiles = 10000;
  int meanOutside = 0;
  int sdBelow = 0;
  int sdAbove = 0;
  for (std::size_t cases : {2, 3, 5, 10, 30, 120}) {
    for (int file = 0; file < kFiles; ++file) {
      const DrawStatistics s = SummariseDraws(state, HonestDraws(cases, 1, random)).value();
      meanOutside += std::abs(s.mean) > s.honest.meanLimit;
      sdBelow += *s.sd < s.honest.sdLow;
      sdAbove += *s.sd > s.honest.sdHigh;
    }
  }
  // 60,000 files: 60 expected outside the mean's range, 30 on each side of the deviation's.
  EXPECT_NEAR(meanOutside, 60, 22) << "outside the mean's range";
  EXPECT_NEAR(sdBelow, 30, 16) << "below the deviation's range";
  EXPECT_NEAR(sdAbove, 30, 16) << "above the deviation's range";
}

// The ranges for 5 and 10 cases, and where the table gives way to the distributions.
TEST(HonestSpread, IsTheExactRangeForEachSize) {
  EXPECT_NEAR(HonestSpreadFor(5).sdLow, 0.115, 0.004);
  EXPECT_NEAR(HonestSpreadFor(5).sdHigh, 2.023, 0.01);
  EXPECT_NEAR(HonestSpreadFor(10).sdLow, 0.302, 0.004);
  EXPECT_NEAR(HonestSpreadFor(10).sdHigh, 1.645, 0.008);
  const HonestSpread last = HonestSpreadFor(kHonestSpreadTableSize);
  const HonestSpread next = HonestSpreadFor(kHonestSpreadTableSize + 1);
  EXPECT_NEAR(next.meanLimit, last.meanLimit, 0.005);
  EXPECT_NEAR(next.sdLow, last.sdLow, 0.005);
  EXPECT_NEAR(next.sdHigh, last.sdHigh, 0.005);
}

}  // namespace
}  // namespace meresszim
