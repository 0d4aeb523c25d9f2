#include "model/random_source.h"

#include <chrono>

namespace meresszim {
namespace {

// Spreads the bits of a 64-bit value over the whole word, so that clock readings that differ in
// their low bits only still give unrelated generator states.
std::uint64_t SplitMix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint32_t RotateLeft(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

ClockReading SteadyClock() {
  return [] {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  };
}

ClockSeededRandom::ClockSeededRandom(ClockReading clock) : clock_(std::move(clock)) {
  const std::uint64_t low = SplitMix64(clock_());
  const std::uint64_t high = SplitMix64(low);
  state_[0] = static_cast<std::uint32_t>(low);
  state_[1] = static_cast<std::uint32_t>(low >> 32);
  state_[2] = static_cast<std::uint32_t>(high);
  state_[3] = static_cast<std::uint32_t>(high >> 32) | 1u;  // never the all-zero state
}

// The reading is mixed into the state the draws have reached, not put in its place, so that a
// re-seed with the same reading as before still leads on to fresh numbers.
void ClockSeededRandom::Reseed() {
  const std::uint64_t mixed = SplitMix64(clock_());
  state_[0] ^= static_cast<std::uint32_t>(mixed);
  state_[1] ^= static_cast<std::uint32_t>(mixed >> 32);
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[3] = 1;  // a dead end
}

// xoshiro128+; its upper 24 bits fill the mantissa of a float in [0, 1).
float ClockSeededRandom::NextUniform() {
  const std::uint32_t result = state_[0] + state_[3];
  const std::uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 11);
  return static_cast<float>(result >> 8) * 0x1.0p-24f;
}

}  // namespace meresszim
