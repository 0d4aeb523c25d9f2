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

bool WriteResults(StaHandle file, const std::vector<double>& results) {
  const std::int16_t vars = StaGetNVars(file);
  const auto resultVar = static_cast<std::int16_t>(vars + 1);
  if (StaAddVars(file, vars, 1) != 0 || StaSetVarName(file, resultVar, kResultVariable) != 0) {
    return false;
  }
  for (std::size_t k = 0; k < results.size(); ++k) {
    if (StaSetData(file, resultVar, static_cast<std::int32_t>(k + 1), results[k]) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SeriesFailure> SaveResults(StaHandle file, const std::vector<double>& results) {
  if (!WriteResults(file, results)) {
    const SeriesFailure failure = NotSaved();
    StaCloseWithoutSaving(file);
    return failure;
  }
  if (StaCloseFile(file) != 0) return NotSaved();
  return std::nullopt;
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
      cases_(StaGetNCases(file)) {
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
  outcome.failure = SaveResults(file_, results_);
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
