#include "series/result_file.h"

#include <string>

#include "series/series_run.h"

namespace meresszim {

bool NameResultVariables(StaHandle file, std::int16_t factorCount) {
  for (std::int16_t i = 1; i <= factorCount; ++i) {
    std::string name = "X";
    name += std::to_string(i);
    if (StaSetVarName(file, i, name.c_str()) != 0) return false;
  }
  return StaSetVarName(file, ResultFileVariables(factorCount), kResultVariable) == 0;
}

bool LogToResultFile(StaHandle file, const ModelState& model, double result) {
  const std::int32_t blankCase = StaGetNCases(file);
  for (std::int16_t i = 1; i <= model.FactorCount; ++i) {
    if (StaSetData(file, i, blankCase, model.FactorValue[static_cast<std::size_t>(i - 1)]) != 0) {
      return false;
    }
  }
  if (StaSetData(file, ResultFileVariables(model.FactorCount), blankCase, result) != 0) {
    return false;
  }
  return StaAddCases(file, blankCase, 1) == 0;
}

bool ResumeResultFile(StaHandle file) {
  const std::int32_t cases = StaGetNCases(file);
  if (cases > 0) {
    bool blank = true;
    for (std::int16_t var = 1; blank && var <= StaGetNVars(file); ++var) {
      double value = 0;
      blank = StaGetData(file, var, cases, &value) == 0 && StaIsMissing(value);
    }
    if (blank) return true;
  }
  return StaAddCases(file, cases, 1) == 0;
}

bool FinishResultFile(StaHandle file) {
  const std::int32_t blankCase = StaGetNCases(file);
  const bool trimmed = StaDeleteCases(file, blankCase, blankCase) == 0;
  const bool closed = StaCloseFile(file) == 0;
  return trimmed && closed;
}

}  // namespace meresszim
