#include "model/random_source.h"

#include <chrono>

namespace meresszim {
namespace {

// Spreads a clock reading, which changes in its low bits, over the whole state word.
constexpr std::uint64_t kSpread = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

std::uint32_t RotateRight(std::uint32_t x, unsigned k) { return (x >> k) | (x << ((32 - k) & 31)); }

// PCG32 (XSH RR); its upper 24 bits fill the mantissa of a float in [0, 1).
float NextPcgUniform(std::uint64_t& state) {
  const std::uint64_t old = state;
  state = old * kMultiplier + kIncrement;
  const auto shifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  const std::uint32_t output = RotateRight(shifted, static_cast<unsigned>(old >> 59));
  return static_cast<float>(output >> 8) * 0x1.0p-24f;
}

}  // namespace

ClockReading SteadyClock() {
  return [] {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  };
}

ClockSeededRandom::ClockSeededRandom(ClockReading clock) : clock_(std::move(clock)) { Reseed(); }

// The reading is mixed into the state the draws have reached, not put in its place, so that a
// re-seed with the same reading as before still leads on to fresh numbers.
void ClockSeededRandom::Reseed() { state_ ^= clock_() * kSpread; }

float ClockSeededRandom::NextUniform() { return NextPcgUniform(state_); }

// Spread as a clock reading is, so that neighbouring seeds start far apart.
SeededRandom::SeededRandom(std::uint64_t seed) : state_(seed * kSpread) {}

float SeededRandom::NextUniform() { return NextPcgUniform(state_); }

}  // namespace meresszim
