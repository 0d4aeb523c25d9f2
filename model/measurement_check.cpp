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

// The first factor that is blank or outside its range.
std::optional<CaseJudgement> BadFactor(const ModelState& state) {
  for (std::size_t i = 0; i < state.FactorValue.size(); ++i) {
    const double x = state.FactorValue[i];
    const int factor = static_cast<int>(i) + 1;
    if (std::isnan(x)) return CaseJudgement{CaseVerdict::FactorMissing, factor, std::nullopt, 0.0};
    if (!(state.FactorMin[i] <= x && x <= state.FactorMax[i])) {
      return CaseJudgement{CaseVerdict::FactorOutOfRange, factor, std::nullopt, 0.0};
    }
  }
  return std::nullopt;
}

CaseJudgement Judged(CaseVerdict verdict, std::optional<double> draw = std::nullopt,
                     double slack = 0.0) {
  return {verdict, 0, draw, slack};
}

}  // namespace

CaseJudgement JudgeMeasurement(const ModelState& state, double value) {
  if (auto bad = BadFactor(state)) return *bad;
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
  const double tolerance = 1e-9 * (1 + std::abs(kind == 2 ? std::log(y) : y));
  const bool reachable = low <= bound + tolerance && high >= -bound - tolerance;
  const double draw = DrawFor(kind, y, value);
  return Judged(reachable ? CaseVerdict::Possible : CaseVerdict::DrawTooLarge, draw / sigma,
                std::max(draw - low, high - draw) / sigma);
}

bool RoundsTo(double exact, double written) {
  return std::isfinite(written) && std::abs(exact - written) <= RoundingOf(written);
}

bool DrawStatistics::InRange() const {
  const bool meanFits = std::abs(mean) - meanSlack <= honest.meanLimit;
  return meanFits && (!sd || (*sd + sdSlack >= honest.sdLow && *sd - sdSlack <= honest.sdHigh));
}

// The slacks of single draws move the mean by at most their mean, and the standard deviation by
// at most their root sum of squares over √(n − 1): the deviations from the mean are a projection
// of the draws, which lengthens no vector.
std::optional<DrawStatistics> SummariseDraws(const ModelState& state,
                                             const std::vector<ImpliedDraw>& draws) {
  if (!ErrorActs(state) || draws.empty()) return std::nullopt;
  DrawStatistics statistics;
  const double n = static_cast<double>(draws.size());
  statistics.count = draws.size();
  statistics.honest = HonestSpreadFor(draws.size());
  double sum = 0.0;
  double slackSum = 0.0;
  double slackSquares = 0.0;
  for (const ImpliedDraw& draw : draws) {
    sum += draw.value;
    slackSum += draw.slack;
    slackSquares += draw.slack * draw.slack;
  }
  statistics.mean = sum / n;
  statistics.meanSlack = slackSum / n;
  if (draws.size() >= 2) {
    double squares = 0.0;
    for (const ImpliedDraw& draw : draws) {
      squares += (draw.value - statistics.mean) * (draw.value - statistics.mean);
    }
    statistics.sd = std::sqrt(squares / (n - 1));
    statistics.sdSlack = std::sqrt(slackSquares / (n - 1));
  }
  return statistics;
}

}  // namespace meresszim
