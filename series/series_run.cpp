#include "series/series_run.h"

#include <vector>

#include "model/number_text.h"
#include "model/simulation.h"

namespace meresszim {
namespace {

struct Measured {
  std::vector<double> results;
  std::optional<SeriesFailure> failure;
};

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

Measured MeasureEveryCase(StaHandle file, ModelState model, RandomSource& random,
                          std::int16_t firstFactorColumn, const ProgressReport& progress) {
  const std::int32_t cases = StaGetNCases(file);
  Measured measured;
  measured.results.reserve(static_cast<std::size_t>(cases));
  for (std::int32_t k = 1; k <= cases; ++k) {
    if (!ReadFactorValues(file, k, firstFactorColumn, model)) {
      measured.failure = NoResult(k, StaLastError());
      return measured;
    }
    Result<double> result = SimulateMeasurement(model, random);
    if (!result) {
      measured.failure = NoResult(k, result.error());
      return measured;
    }
    measured.results.push_back(result.value());
    if (progress) progress(k, cases);
  }
  return measured;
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

SeriesOutcome RunSeries(StaHandle file, const ModelState& model, RandomSource& random,
                        std::int16_t firstFactorColumn, const ProgressReport& progress) {
  Measured measured = MeasureEveryCase(file, model, random, firstFactorColumn, progress);
  SeriesOutcome outcome;
  if (measured.failure) {
    StaCloseFile(file);
    outcome.failure = std::move(measured.failure);
    return outcome;
  }
  outcome.failure = SaveResults(file, measured.results);
  if (outcome.failure) return outcome;
  outcome.cases = static_cast<std::int32_t>(measured.results.size());
  if (!measured.results.empty()) outcome.lastResult = measured.results.back();
  return outcome;
}

}  // namespace meresszim
