#pragma once
// The result file's layout in the data-file library: variables X1..Xn and "EREDMENY", one case
// per logged measurement, and while the file is open a blank last case that the next measurement
// fills. Free of widgets; every function reports a failure, with StaLastFailure() and
// StaLastError() telling why.

#include "datafile/sta.h"
#include "model/model_state.h"

namespace meresszim {

// The number of variables and cases a new result file is created with: n + 1 and one blank case.
inline std::int16_t ResultFileVariables(std::int16_t factorCount) {
  return static_cast<std::int16_t>(factorCount + 1);
}
constexpr std::int32_t kNewResultFileCases = 1;

// Names the variables of a new result file X1..Xn and "EREDMENY". False when a name was refused.
bool NameResultVariables(StaHandle file, std::int16_t factorCount);

// Writes the factor values and the result into the blank last case and adds a fresh blank case.
// False when a write failed.
bool LogToResultFile(StaHandle file, const ModelState& model, double result);

// Readies a result file opened again (the page reopens the one it keeps) for the next
// measurement: a blank last case is added unless the file ends with one, as a format that
// drops trailing blank rows may have lost it. False when adding it failed.
bool ResumeResultFile(StaHandle file);

// Deletes the blank last case and closes the file. False when either failed; the file is closed
// in any case.
bool FinishResultFile(StaHandle file);

}  // namespace meresszim
