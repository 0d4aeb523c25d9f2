/*
 * Keeps a blank case at the end of an open result file as the place of the next measurement.
 * LogToResultFile fills it and appends another, ResumeResultFile adds one if it is lacking, and
 * FinishResultFile removes it. Finishing has to come last: logging straight after it would
 * overwrite the last measurement.
 */
#include "series/result_file.h"

#include <string>

#include "model/factor_value.h"
#include "series/series_run.h"

namespace meresszim {
namespace {

using datafile::DataFile;
using datafile::MaybeFailure;

// Adds a blank case behind the last one and puts it on disk.
MaybeFailure AddBlankCase(DataFile& file) {
  const std::int32_t cases = file.table().cases();
  // Counted in 64 bits, so that adding one cannot overflow before the size is judged.
  if (!datafile::Fits(file.table().vars(), std::int64_t{cases} + 1)) return datafile::TooLarge();
  file.AddCases(cases, 1);
  return file.Commit(false);
}

bool EndsWithBlankCase(const DataFile& file) {
  const datafile::Table& table = file.table();
  if (table.cases() == 0) return false;
  for (std::int32_t var = 1; var <= table.vars(); ++var) {
    if (!datafile::IsBlankCell(table.Get(var, table.cases()))) return false;
  }
  return true;
}

}  // namespace

void NameResultVariables(DataFile& file, std::int16_t factorCount) {
  for (std::int16_t i = 1; i <= factorCount; ++i) file.SetName(i, FactorName(i));
  file.SetName(ResultFileVariables(factorCount), kResultVariable);
}

MaybeFailure LogToResultFile(DataFile& file, const ModelState& model, double result) {
  const std::int32_t blankCase = file.table().cases();
  const std::int16_t resultVar = ResultFileVariables(model.FactorCount);
  // With three factors the result belongs in variable 4. This check comes before any cell is set,
  // and it also stops a file without cases, where blankCase is 0.
  if (!file.table().Holds(resultVar, blankCase)) {
    return datafile::BadArgument(
        "A fájlban nincs hely a mérésnek: nem ennek a kísérletnek az "
        "eredményfájlja.");
  }
  return datafile::GuardedAgainstMemory([&] {
    for (std::int16_t i = 1; i <= model.FactorCount; ++i) {
      file.SetCell(i, blankCase, model.FactorValue[static_cast<std::size_t>(i - 1)]);
    }
    file.SetCell(resultVar, blankCase, result);
    return AddBlankCase(file);
  });
}

MaybeFailure ResumeResultFile(DataFile& file) {
  if (EndsWithBlankCase(file)) return std::nullopt;
  return datafile::GuardedAgainstMemory([&] { return AddBlankCase(file); });
}

MaybeFailure FinishResultFile(DataFile& file) {
  return datafile::GuardedAgainstMemory([&] {
    const std::int32_t blankCase = file.table().cases();
    // The last case is deleted without checking that it is blank, so a second call would remove a
    // measurement.
    if (blankCase > 0) file.DeleteCases(blankCase, blankCase);
    return file.Commit(true);
  });
}

}  // namespace meresszim
