#pragma once
// Experiments of the instructor's command tests, written as definition files into a folder.

#include <string>

#include "app/command_line.h"
#include "model/model_state.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim::testing {

// The built-in experiment, to be changed by a test before it is written.
ModelState BuiltInExperiment();

// Writes state as a definition file named `name` in folder and gives its path.
std::string WriteDefinition(const TempFolder& folder, const std::string& name,
                            const ModelState& state);

// Runs the command and expects status 2, nothing on standard output and one line on standard
// error.
void ExpectRefusedWithOneLine(const Arguments& args);

}  // namespace meresszim::testing
