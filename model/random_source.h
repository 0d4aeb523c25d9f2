#pragma once
// The uniform random source of the simulation. Every draw is preceded by a re-seed from the
// clock; the clock reading is mixed into the generator's state, so draws still differ when the
// clock has not advanced.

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

}  // namespace meresszim
