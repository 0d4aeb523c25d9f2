#include "model/measurement_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "model/surface.h"
#include "text/exact_number.h"

namespace meresszim {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kQuantile = 3.29;  // two-sided 99.9 % of the normal distribution
// The excess kurtosis of one draw: that of a uniform draw (-1.2) over the 50 summed.
constexpr double kExcessKurtosis = -1.2 / 50;

// Half a unit of the last digit of the value's shortest decimal text.
double RoundingOf(double value) {
  const std::string written = ShortestText(value);
  const std::string_view text = written;
  const std::size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::from_chars(text.data() + e + 1, text.data() + text.size(), exponent);
  }
  const std::size_t dot = mantissa.find('.');
  const int decimals =
      dot == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

// The draw that makes the model value y give the measured value u; only for kinds 0 to 3.
double DrawFor(std::int16_t kind, double y, double u) {
  switch (kind) {
    case 0:
      return u - y;
    case 1:
      return 1.0 / u - y;
    case 2:
      return std::log(u) - std::log(y);
    default:
      return u * u - y;
  }
}

// Whether the transformation can give v at all, whatever the draw.
bool TransformationGives(std::int16_t kind, double y, double v) {
  if (v == 0.0 || !std::isfinite(v)) return false;  // a measurement is never 0
  if (kind == 2) return v > 0 && y > 0;
  if (kind == 3) return v > 0;
  return true;
}

// The draws that the value, rounded, allows: [low, high].
std::pair<double, double> DrawInterval(std::int16_t kind, double y, double v, double rounding) {
  double lower = v - rounding;
  const double upper = v + rounding;
  if (kind == 1 && lower <= 0 && upper >= 0) return {-kInfinity, kInfinity};
  if (kind == 2 || kind == 3) lower = std::max(lower, 0.0);
  const double a = DrawFor(kind, y, lower);
  const double b = DrawFor(kind, y, upper);
  return {std::min(a, b), std::max(a, b)};
}

std::optional<int> FactorOutOfRange(const ModelState& state) {
  for (std::size_t i = 0; i < state.FactorValue.size(); ++i) {
    const double x = state.FactorValue[i];
    if (!(state.FactorMin[i] <= x && x <= state.FactorMax[i])) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

CaseJudgement Judged(CaseVerdict verdict, std::optional<double> draw = std::nullopt) {
  return {verdict, 0, draw};
}

}  // namespace

CaseJudgement JudgeMeasurement(const ModelState& state, double value) {
  if (auto factor = FactorOutOfRange(state)) {
    return {CaseVerdict::FactorOutOfRange, *factor, std::nullopt};
  }
  if (std::isnan(value)) return Judged(CaseVerdict::NoValue);
  const std::int16_t kind = state.TransformKind;
  const double y = ModelValueAt(state, state.FactorValue[state.FactorA - 1],
                                state.FactorValue[state.FactorB - 1]);
  if (!TransformationGives(kind, y, value)) return Judged(CaseVerdict::NotFromTransformation);
  const double rounding = RoundingOf(value);
  const double bound = ErrorBound(state.NoiseSigma);
  if (kind < 0 || kind > 3) {  // no error: the value is y
    const bool equal = std::abs(value - y) <= rounding + 1e-9 * (1 + std::abs(y));
    return Judged(equal ? CaseVerdict::Possible : CaseVerdict::NotFromTransformation);
  }
  const double sigma = state.NoiseSigma != 0.0 ? std::abs(state.NoiseSigma) : 1.0;
  // Kind 1 gives y itself when y + e is exactly 0.
  if (kind == 1 && std::abs(y) <= bound && std::abs(value - y) <= rounding) {
    return Judged(CaseVerdict::Possible, -y / sigma);
  }
  const auto [low, high] = DrawInterval(kind, y, value, rounding);
  const double slack = 1e-9 * (1 + std::abs(kind == 2 ? std::log(y) : y));
  const bool reachable = low <= bound + slack && high >= -bound - slack;
  return Judged(reachable ? CaseVerdict::Possible : CaseVerdict::DrawTooLarge,
                DrawFor(kind, y, value) / sigma);
}

double DrawSpread() { return std::sqrt(5.0 / 6.0); }

bool DrawStatistics::InRange() const {
  return std::abs(mean) <= meanLimit && (!sd || (sdLow <= *sd && *sd <= sdHigh));
}

std::optional<DrawStatistics> SummariseDraws(const ModelState& state,
                                             const std::vector<double>& draws) {
  if (!ErrorActs(state) || draws.empty()) return std::nullopt;
  DrawStatistics statistics;
  const double n = static_cast<double>(draws.size());
  statistics.count = draws.size();
  double sum = 0.0;
  for (double draw : draws) sum += draw;
  statistics.mean = sum / n;
  statistics.meanLimit = kQuantile * DrawSpread() / std::sqrt(n);
  if (draws.size() >= 2) {
    double squares = 0.0;
    for (double draw : draws) squares += (draw - statistics.mean) * (draw - statistics.mean);
    statistics.sd = std::sqrt(squares / (n - 1));
    // The spread of a sample's standard deviation: ½·√(2/(n − 1) + kurtosis/n) of the spread.
    const double relative = 0.5 * std::sqrt(2.0 / (n - 1) + kExcessKurtosis / n);
    statistics.sdLow = std::max(0.0, DrawSpread() * (1 - kQuantile * relative));
    statistics.sdHigh = DrawSpread() * (1 + kQuantile * relative);
  }
  return statistics;
}

}  // namespace meresszim
