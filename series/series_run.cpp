#include "series/series_run.h"

#include <algorithm>
#include <vector>

#include "model/number_text.h"
#include "model/simulation.h"

namespace meresszim {
namespace {

SeriesFailure NoResult(std::int32_t caseNo, const std::string& reason) {
  return {SeriesFailure::Kind::NoResult,
          WithArticle(caseNo, true) +
              ". eset faktorértékeivel a mérés eredménye nem számítható ki; a fájl nem változott.",
          reason};
}

SeriesFailure NotSaved() {
  return {SeriesFailure::Kind::NotSaved,
          "Az eredmények mentése NEM sikerült; a fájl a futtatás előtti állapotában maradt.",
          StaLastError()};
}

SeriesFailure ResultsPresent(std::int16_t var) {
  return {SeriesFailure::Kind::ResultsPresent,
          "A fájl " + std::to_string(var) + ". változójában (" + kResultVariable +
              ") már vannak értékek; a fájl nem változott.",
          "Új futtatáshoz törölje ezt a változót, vagy ürítse ki az értékeit."};
}

// Whether any case of the variable holds a value or a text (or cannot be read).
bool HoldsValues(StaHandle file, std::int16_t var) {
  for (std::int32_t k = 1; k <= StaGetNCases(file); ++k) {
    double x = 0.0;
    if (StaGetData(file, var, k, &x) != 0 || !StaIsMissing(x) || StaGetText(file, var, k)) {
      return true;
    }
  }
  return false;
}

// results[k - 1] into case k of resultVar, or of a new last variable "EREDMENY" when it is 0.
bool WriteResults(StaHandle file, const std::vector<double>& results, std::int16_t resultVar) {
  if (resultVar == 0) {
    const std::int16_t vars = StaGetNVars(file);
    resultVar = static_cast<std::int16_t>(vars + 1);
    if (StaAddVars(file, vars, 1) != 0 || StaSetVarName(file, resultVar, kResultVariable) != 0) {
      return false;
    }
  }
  for (std::size_t k = 0; k < results.size(); ++k) {
    if (StaSetData(file, resultVar, static_cast<std::int32_t>(k + 1), results[k]) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SeriesFailure> SaveResults(StaHandle file, const std::vector<double>& results,
                                         std::int16_t resultVar) {
  if (!WriteResults(file, results, resultVar)) {
    const SeriesFailure failure = NotSaved();
    StaCloseWithoutSaving(file);
    return failure;
  }
  if (StaCloseFile(file) != 0) return NotSaved();
  return std::nullopt;
}

std::int16_t LastResultVariable(StaHandle file) {
  for (std::int16_t var = StaGetNVars(file); var >= 1; --var) {
    if (StaGetFullVarName(file, var) == kResultVariable) return var;
  }
  return 0;
}

bool ReadFactorValues(StaHandle file, std::int32_t caseNo, std::int16_t firstFactorColumn,
                      ModelState& model) {
  for (std::int16_t j = 1; j <= model.FactorCount; ++j) {
    const auto var = static_cast<std::int16_t>(firstFactorColumn + j);
    if (StaGetData(file, var, caseNo, &model.FactorValue[j - 1]) != 0) return false;
  }
  return true;
}

SeriesMeasuring::SeriesMeasuring(StaHandle file, const ModelState& model,
                                 std::int16_t firstFactorColumn)
    : file_(file),
      model_(model),
      firstFactorColumn_(firstFactorColumn),
      cases_(StaGetNCases(file)),
      resultVar_(LastResultVariable(file)) {
  if (resultVar_ != 0 && HoldsValues(file, resultVar_)) {
    failure_ = ResultsPresent(resultVar_);
    return;
  }
  results_.reserve(static_cast<std::size_t>(std::max(cases_, 0)));
}

bool SeriesMeasuring::MeasureNextCase(RandomSource& random) {
  if (failure_ || CasesMeasured() >= cases_) return false;
  const std::int32_t k = CasesMeasured() + 1;
  if (!ReadFactorValues(file_, k, firstFactorColumn_, model_)) {
    failure_ = NoResult(k, StaLastError());
    return false;
  }
  Result<double> result = SimulateMeasurement(model_, random);
  if (!result) {
    failure_ = NoResult(k, result.error());
    return false;
  }
  results_.push_back(result.value());
  return true;
}

SeriesOutcome SeriesMeasuring::Finish() {
  SeriesOutcome outcome;
  if (failure_) {
    StaCloseFile(file_);
    outcome.failure = std::move(failure_);
    return outcome;
  }
  outcome.failure = SaveResults(file_, results_, resultVar_);
  if (outcome.failure) return outcome;
  outcome.cases = CasesMeasured();
  if (!results_.empty()) outcome.lastResult = results_.back();
  return outcome;
}

SeriesOutcome RunSeries(StaHandle file, const ModelState& model, RandomSource& random,
                        std::int16_t firstFactorColumn, const ProgressReport& progress) {
  SeriesMeasuring run(file, model, firstFactorColumn);
  while (run.MeasureNextCase(random)) {
    if (progress) progress(run.CasesMeasured(), run.CaseCount());
  }
  return run.Finish();
}

}  // namespace meresszim
