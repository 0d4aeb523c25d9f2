/*
 * Measures every case of a design file and writes the results into one variable of it.
 * SeriesMeasuring first settles where the results may go, then takes one case per MeasureNextCase
 * and keeps the results in memory. Only Finish writes to the file, so a case that gives no result
 * leaves it unchanged. The first failure is kept in failure_, stops the measuring and is handed
 * out by Finish. RunSeries drives these steps in one go, while a caller that needs control between
 * cases can take them itself.
 */
#include "series/series_run.h"

#include <algorithm>
#include <vector>

#include "datafile/file_formats.h"
#include "model/number_text.h"
#include "model/simulation.h"

namespace meresszim {
namespace {

using datafile::DataFile;
using datafile::Failure;
using datafile::MaybeFailure;

SeriesFailure NoResult(std::int32_t caseNo, const std::string& reason) {
  return {SeriesFailure::Kind::NoResult,
          WithArticle(caseNo, true) +
              ". eset faktorértékeivel a mérés eredménye nem számítható ki; a fájl nem változott.",
          reason};
}

SeriesFailure NotSaved(const Failure& why) {
  return {SeriesFailure::Kind::NotSaved,
          "Az eredmények mentése NEM sikerült; a fájl a futtatás előtti állapotában maradt.",
          why.message, why.kind};
}

SeriesFailure ResultsPresent(std::int16_t var, std::string_view extension) {
  return {SeriesFailure::Kind::ResultsPresent,
          "A fájl " + std::to_string(var) + ". változójában (" + kResultVariable +
              ") már vannak értékek, és egy " + std::string(extension) +
              " fájlban két változónak nem lehet azonos neve; a fájl nem változott.",
          "Új futtatáshoz törölje ezt a változót, vagy ürítse ki az értékeit."};
}

// Whether any case of the variable holds a value or a text.
bool HoldsValues(const DataFile& file, std::int16_t var) {
  for (std::int32_t k = 1; k <= file.table().cases(); ++k) {
    // A text reads as blank in the table, so the file is asked as well; otherwise a variable
    // holding only texts would pass for empty.
    if (!datafile::IsBlankCell(file.table().Get(var, k)) || file.Text(var, k)) return true;
  }
  return false;
}

// results[k - 1] into case k of resultVar, or of a new last variable "EREDMENY" when it is 0;
// then every change is committed.
MaybeFailure WriteResults(DataFile& file, const std::vector<double>& results,
                          std::int32_t resultVar) {
  if (resultVar == 0) {
    const std::int32_t vars = file.table().vars();
    // Asked before the file is touched, so a refusal adds no variable.
    if (!datafile::Fits(vars + 1, file.table().cases())) return datafile::TooLarge();
    // In a file of 5 variables the new one goes in behind the fifth and becomes number 6.
    resultVar = vars + 1;
    file.AddVars(vars, 1);
    file.SetName(resultVar, kResultVariable);
  }
  for (std::size_t k = 0; k < results.size(); ++k) {
    const auto caseNo = static_cast<std::int32_t>(k + 1);
    // Earlier results may already be set in their cells here, but returning now skips the commit.
    if (!file.table().Holds(resultVar, caseNo)) {
      return datafile::BadArgument("Nincs " + std::to_string(caseNo) + ". eset a fájlban.");
    }
    file.SetCell(resultVar, caseNo, results[k]);
  }
  return file.Commit(true);
}

}  // namespace

std::optional<SeriesFailure> SaveResults(DataFile& file, const std::vector<double>& results,
                                         std::int16_t resultVar) {
  const MaybeFailure failed =
      datafile::GuardedAgainstMemory([&] { return WriteResults(file, results, resultVar); });
  if (failed) return NotSaved(*failed);
  return std::nullopt;
}

std::int16_t LastResultVariable(const DataFile& file) {
  // Searched from the end, so of several variables with this name the last one counts. Variables
  // are numbered from 1, which leaves 0 free to mean none.
  for (std::int32_t var = file.table().vars(); var >= 1; --var) {
    if (file.table().Name(var) == kResultVariable) return static_cast<std::int16_t>(var);
  }
  return 0;
}

bool ReadFactorValues(const DataFile& file, std::int32_t caseNo, std::int16_t firstFactorColumn,
                      ModelState& model) {
  for (std::int16_t j = 1; j <= model.FactorCount; ++j) {
    // The column passed in is the one before the first factor: with 2, factor 1 is variable 3.
    const std::int32_t var = firstFactorColumn + j;
    if (!file.table().Holds(var, caseNo)) return false;
    // Values are written as they are read, so a false answer can leave the model partly
    // overwritten. SeriesMeasuring therefore passes its own copy, not the caller's model.
    model.FactorValue[j - 1] = file.table().Get(var, caseNo);
  }
  return true;
}

ResultPlace ResultPlaceFor(const DataFile& file) {
  const StaFileFormat& format = StaFileFormatFor(file.path());
  // Where names may repeat, the answer is 0 and each run adds a new variable. Where they must
  // differ, an existing one is used again if it is empty and refused if it holds values.
  const std::int16_t existing = format.distinctNames ? LastResultVariable(file) : std::int16_t{0};
  if (existing != 0 && HoldsValues(file, existing)) {
    return {0, ResultsPresent(existing, format.extension)};
  }
  return {existing, std::nullopt};
}

SeriesMeasuring::SeriesMeasuring(DataFile& file, const ModelState& model,
                                 std::int16_t firstFactorColumn)
    : file_(file),
      model_(model),
      firstFactorColumn_(firstFactorColumn),
      cases_(file.table().cases()) {
  // A refusal is found before anything is measured; MeasureNextCase then answers false at once.
  ResultPlace place = ResultPlaceFor(file);
  if (place.failure) {
    failure_ = std::move(place.failure);
    return;
  }
  resultVar_ = place.var;
  // A negative count would turn into a huge size in the cast, hence the lower limit of 0.
  results_.reserve(static_cast<std::size_t>(std::max(cases_, 0)));
}

bool SeriesMeasuring::MeasureNextCase(RandomSource& random) {
  // False means either that all cases are done or that one failed; Finish tells which. The count
  // of results also gives the next case: after 4 results, case 5.
  if (failure_ || CasesMeasured() >= cases_) return false;
  const std::int32_t k = CasesMeasured() + 1;
  if (!ReadFactorValues(file_, k, firstFactorColumn_, model_)) {
    failure_ = NoResult(k, kNoFactorVariable);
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
    // The failure is moved out, so Finish is to be called once, after MeasureNextCase has answered
    // false.
    outcome.failure = std::move(failure_);
    return outcome;
  }
  outcome.failure = SaveResults(file_, results_, resultVar_);
  if (outcome.failure) return outcome;
  outcome.cases = CasesMeasured();
  // A file without cases succeeds with 0 cases, and lastResult keeps its initial state.
  if (!results_.empty()) outcome.lastResult = results_.back();
  return outcome;
}

SeriesOutcome RunSeries(DataFile& file, const ModelState& model, RandomSource& random,
                        std::int16_t firstFactorColumn, const ProgressReport& progress) {
  SeriesMeasuring run(file, model, firstFactorColumn);
  while (run.MeasureNextCase(random)) {
    // Reported only after a case has succeeded, so a failing case is not counted; saving comes
    // after the last report.
    if (progress) progress(run.CasesMeasured(), run.CaseCount());
  }
  return run.Finish();
}

}  // namespace meresszim
