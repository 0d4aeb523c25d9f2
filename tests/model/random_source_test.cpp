#include "model/random_source.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace meresszim {
namespace {

ClockReading HeldClock() {
  return [] { return std::uint64_t{123456789}; };
}

// With a clock that does not advance, a re-seed must not bring the generator back to where it
// was: the 50 draws of one error would all be equal.
TEST(ClockSeededRandom, DrawsDifferWhenTheClockStandsStill) {
  ClockSeededRandom random(HeldClock());
  std::set<float> draws;
  for (int i = 0; i < 50; ++i) {
    random.Reseed();
    draws.insert(random.NextUniform());
  }
  EXPECT_EQ(draws.size(), 50u);
}

TEST(ClockSeededRandom, DrawsAreUniformInTheHalfOpenUnitInterval) {
  ClockSeededRandom random(HeldClock());
  constexpr int kDraws = 100000;
  double sum = 0.0;
  int lowerHalf = 0;
  for (int i = 0; i < kDraws; ++i) {
    random.Reseed();
    const float u = random.NextUniform();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    sum += u;
    lowerHalf += u < 0.5f;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.005);  // standard error about 0.0009
  EXPECT_NEAR(static_cast<double>(lowerHalf) / kDraws, 0.5, 0.01);
}

// Both start from the same reading; only the re-seeds differ.
TEST(ClockSeededRandom, ReseedTakesInTheClockReading) {
  std::uint64_t tick = 123456789;
  ClockSeededRandom ticking([&tick] { return tick++; });
  ClockSeededRandom held(HeldClock());
  int equal = 0;
  for (int i = 0; i < 100; ++i) {
    ticking.Reseed();
    held.Reseed();
    equal += ticking.NextUniform() == held.NextUniform();
  }
  EXPECT_LT(equal, 5);
}

std::vector<float> Draws(RandomSource& random, int count) {
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) {
    random.Reseed();
    draws.push_back(random.NextUniform());
  }
  return draws;
}

// A run that anyone repeats: the seed alone sets the draws, whatever the re-seeds.
TEST(SeededRandom, TheSameSeedGivesTheSameDraws) {
  SeededRandom first(2026);
  SeededRandom second(2026);
  const std::vector<float> draws = Draws(first, 1000);
  EXPECT_EQ(Draws(second, 1000), draws);
  EXPECT_EQ(std::set<float>(draws.begin(), draws.end()).size(), draws.size());
}

// Neighbouring seeds, and the ends of the range --seed takes, start on courses of their own.
TEST(SeededRandom, SeedsGiveDrawsOfTheirOwn) {
  std::vector<std::vector<float>> courses;
  for (std::uint64_t seed : {0ULL, 1ULL, 2ULL, 9223372036854775807ULL}) {
    SeededRandom random(seed);
    courses.push_back(Draws(random, 100));
    for (float u : courses.back()) {
      EXPECT_GE(u, 0.0f);
      EXPECT_LT(u, 1.0f);
    }
  }
  for (std::size_t a = 0; a < courses.size(); ++a) {
    for (std::size_t b = a + 1; b < courses.size(); ++b) {
      int equal = 0;
      for (std::size_t i = 0; i < courses[a].size(); ++i) equal += courses[a][i] == courses[b][i];
      EXPECT_LT(equal, 3) << "courses " << a << " and " << b;
    }
  }
}

}  // namespace
}  // namespace meresszim
