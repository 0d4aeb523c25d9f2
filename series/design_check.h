#pragma once
// The range check of a design file: every factor value of every case against the factor's
// natural range, case by case and within a case factor by factor. Free of widgets, so that the
// window and the command line check alike.

#include <cstdint>
#include <optional>
#include <string>

#include "datafile/data_file.h"
#include "model/model_state.h"
#include "series/progress.h"

namespace meresszim {

// Why a factor value of a design file fails the check.
enum class BadValueKind { OutOfRange, Blank, Text, Unreadable };

struct BadDesignValue {
  std::int32_t caseNo = 0;  // 1..c
  std::int16_t factor = 0;  // 1..n
  BadValueKind kind = BadValueKind::OutOfRange;
  std::string text = {};  // of a cell that holds text
  double value = 0.0;     // of a value out of range, with the factor's range
  double min = 0.0;
  double max = 0.0;
};

// Checks the open design file whose factor j (1..n) is variable firstFactorColumn + j. A value
// passes when FactorMin(j) <= x <= FactorMax(j); a blank cell, a cell that holds text (which the
// library reads as blank) and a cell that cannot be read (a variable the file does not have)
// fail. Returns the first value that fails, or nothing when all passed. Reports progress after
// each value that passed (c × n steps in all). Reads only. The window lends the file behind its
// handle (datafile/handle_file.h).
std::optional<BadDesignValue> CheckDesignValues(const datafile::DataFile& file,
                                                const ModelState& model,
                                                std::int16_t firstFactorColumn,
                                                const ProgressReport& progress = {});

// One Hungarian line that names the case and the factor, and for a value out of range the value
// and the range, written with the decimal separator; every face shows it.
std::string DescribeBadValue(const BadDesignValue& bad, char decimalSeparator = '.');

}  // namespace meresszim
