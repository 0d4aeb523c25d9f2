#pragma once
// Random sources for tests: uniform draws given in advance, and a record of the calls.

#include <cstddef>
#include <string>
#include <vector>

#include "model/random_source.h"

namespace meresszim::testing {

// Gives the scripted uniforms in turn, the last one again when the script runs out, and records
// every call: 'R' for a re-seed, 'D' for a draw.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<float> uniforms) : uniforms_(std::move(uniforms)) {}

  void Reseed() override { calls_ += 'R'; }
  float NextUniform() override {
    calls_ += 'D';
    const float u = uniforms_[next_];
    if (next_ + 1 < uniforms_.size()) ++next_;
    return u;
  }

  const std::string& calls() const { return calls_; }

 private:
  std::vector<float> uniforms_;
  std::size_t next_ = 0;
  std::string calls_;
};

// The same uniform for 50 draws in a row, that is, for one error draw.
inline std::vector<float> OneErrorDraw(float u) { return std::vector<float>(50, u); }

}  // namespace meresszim::testing
