#pragma once
// The result file's layout in the data-file library: variables X1..Xn and "EREDMENY", one case
// per logged measurement, and while the file is open a blank last case that the next measurement
// fills. Free of widgets. Each works on the DataFile itself and gives its failure as a value;
// the window and the page lend the file behind their handle (datafile/handle_file.h).

#include "datafile/data_file.h"
#include "model/model_state.h"

namespace meresszim {

// The number of variables and cases a new result file is created with: n + 1 and one blank case.
inline std::int16_t ResultFileVariables(std::int16_t factorCount) {
  return static_cast<std::int16_t>(factorCount + 1);
}
constexpr std::int32_t kNewResultFileCases = 1;

// Names the variables of a new result file, made with ResultFileVariables(factorCount) variables,
// X1..Xn and "EREDMENY".
void NameResultVariables(datafile::DataFile& file, std::int16_t factorCount);

// Writes the factor values and the result into the blank last case, adds a fresh blank case and
// puts both on disk.
[[nodiscard]] datafile::MaybeFailure LogToResultFile(datafile::DataFile& file,
                                                     const ModelState& model, double result);

// Readies a result file opened again (the page reopens the one it keeps) for the next
// measurement: a blank last case is added unless the file ends with one, as a format that
// drops trailing blank rows may have lost it.
[[nodiscard]] datafile::MaybeFailure ResumeResultFile(datafile::DataFile& file);

// Deletes the blank last case and writes the file for the last time; its owner then lets it go
// unwritten (StaCloseWithoutSaving), whatever this answered.
[[nodiscard]] datafile::MaybeFailure FinishResultFile(datafile::DataFile& file);

}  // namespace meresszim
