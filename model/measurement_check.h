#pragma once
// Were these measurements made by this experiment? Each value, with its case's factor values,
// implies the error draw that would have given it; a draw no error can reach, a value that no
// transformation gives, or a factor outside its range marks the case impossible. Honest draws
// have mean 0 and standard deviation √(5/6) in units of σ (50 uniform draws, divided by √5).

#include <optional>
#include <vector>

#include "model/honest_spread.h"
#include "model/model_state.h"

namespace meresszim {

enum class CaseVerdict {
  Possible,
  FactorOutOfRange,       // a factor lies outside [FactorMin, FactorMax]
  FactorMissing,          // a factor is blank (or a text the data file reads as blank)
  NoValue,                // the value is blank
  NotFromTransformation,  // no draw gives this value: 0, or the sign or domain is wrong
  DrawTooLarge,           // the draw lies beyond 25/√5·σ, more than rounding explains
};

struct CaseJudgement {
  CaseVerdict verdict = CaseVerdict::Possible;
  int factor = 0;              // 1..n, for FactorOutOfRange and FactorMissing
  std::optional<double> draw;  // the implied draw: in units of σ, or as it stands when σ is 0
  // How far the draw of the value before rounding may lie from `draw`, in the same units;
  // infinite when the rounding admits any draw.
  double drawSlack = 0.0;
};

// Judges `value`, measured at state.FactorValue. The value is taken as rounded to the digits it
// is written with: its shortest decimal text.
CaseJudgement JudgeMeasurement(const ModelState& state, double value);

// Whether `written` is `exact` as written with fewer digits: `exact`, rounded to the digits of
// `written`'s shortest decimal text (the rule JudgeMeasurement takes a value's rounding by), gives
// `written`.
bool RoundsTo(double exact, double written);

// One case's draw in units of σ and its slack from rounding (CaseJudgement).
struct ImpliedDraw {
  double value = 0.0;
  double slack = 0.0;
};

// The mean and standard deviation of draws in units of σ, each with the range in which they fall
// for 999 of 1000 honest files of that many cases. The values before rounding may move the mean
// by up to meanSlack and the standard deviation by up to sdSlack; a statistic is out of range
// only when no such move brings it back.
struct DrawStatistics {
  std::size_t count = 0;
  double mean = 0.0;
  double meanSlack = 0.0;
  std::optional<double> sd;  // from two draws on
  double sdSlack = 0.0;
  HonestSpread honest;

  bool InRange() const;
};

// Nothing without a draw, and for an experiment without error (σ = 0, or a kind without error).
std::optional<DrawStatistics> SummariseDraws(const ModelState& state,
                                             const std::vector<ImpliedDraw>& draws);

}  // namespace meresszim
