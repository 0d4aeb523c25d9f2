#pragma once
// The uniform random source of the simulation. Every draw is preceded by a re-seed from the
// clock; the clock reading is mixed into the generator's state, so draws still differ when the
// clock has not advanced. A run that anyone repeats (series --seed) draws from a seed instead.

#include <cstdint>
#include <functional>

namespace meresszim {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Reseed() = 0;
  // A 4-byte real in [0, 1).
  virtual float NextUniform() = 0;
};

// Reads the clock through a function so that tests can hold it still.
using ClockReading = std::function<std::uint64_t()>;
ClockReading SteadyClock();

class ClockSeededRandom final : public RandomSource {
 public:
  explicit ClockSeededRandom(ClockReading clock = SteadyClock());
  void Reseed() override;
  float NextUniform() override;

 private:
  ClockReading clock_;
  std::uint64_t state_ = 0;
};

// The same generator started from a seed and left on its course: re-seeds take in nothing, so
// the same seed gives the same draws on every machine and at every speed.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed);
  void Reseed() override {}
  float NextUniform() override;

 private:
  std::uint64_t state_;
};

}  // namespace meresszim
