#pragma once
// The experiment that the definition describes, and the current factor values.
// Factor i (1..n) is element i - 1 of every per-factor vector.

#include <array>
#include <cstdint>
#include <vector>

namespace meresszim {

struct ModelState {
  std::int16_t FactorCount = 0;
  std::vector<double> FactorMin;
  std::vector<double> FactorMax;
  std::vector<double> FactorValue;  // the input of every simulation
  std::vector<double> CodedMin;
  std::vector<double> CodedMax;
  std::vector<double> CodedValue;  // rewritten by every simulation
  std::array<double, 12> Coef{};
  std::int16_t FactorA = 0;
  std::int16_t FactorB = 0;
  std::int16_t ResponseSign = 0;
  std::int16_t TransformKind = 0;
  double NoiseSigma = 0.0;
  bool SeriesModeEnabled = false;
};

}  // namespace meresszim
