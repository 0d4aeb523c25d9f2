#pragma once
// The colours of the measured value: dark violet for the smallest, through blue and green, to
// yellow for the largest; grey where the measurement has no value.

#include <QColor>
#include <vector>

namespace meresszim {

class ColourScale {
 public:
  ColourScale(double low, double high) : low_(low), high_(high) {}
  double low() const { return low_; }
  double high() const { return high_; }
  // Values beyond the scale take the colour of its nearer end.
  QColor ColourOf(double value) const;

 private:
  double low_;
  double high_;
};

// Round values between low and high, about `wanted` of them, at a step of 1, 2 or 5 times a
// power of ten.
std::vector<double> RoundValues(double low, double high, int wanted);

}  // namespace meresszim
