#pragma once
// Data files and experiments for the series tests and the window's tests, on top of the data-file
// tests' helpers: paths as std::filesystem::path, and the experiment of a definition among the test
// fixtures.

#include <filesystem>
#include <string>

#include "model/definition.h"
#include "model/model_state.h"
#include "model/result.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim::testing {

// A data file's content: its variable names and, per case, one value per variable; a blank cell
// is StaMissingValue(). Compared with blank cells equal.
using DataTable = Contents;

inline std::filesystem::path operator/(const TempFolder& folder, const std::string& name) {
  return std::filesystem::path(folder.path()) / name;
}

// Writes table to path through the data-file library (the format follows the extension).
inline void WriteDataFile(const std::filesystem::path& path, const DataTable& table) {
  WriteContents(path.string(), table);
}
inline DataTable ReadDataFile(const std::filesystem::path& path) {
  return ReadContents(path.string());
}

// Reads a definition among the test fixtures ("definition_plain.txt").
Result<Definition> ReadFixtureDefinition(const std::string& fixture);

// Reads a definition among the test fixtures ("definition_plain.txt") with the given decimal
// separator.
Result<ModelState> LoadFixtureExperiment(const std::string& fixture, char separator);

// The experiment of a definition among the test fixtures ("definition_plain.txt"), or the
// built-in one for an empty name; fails the test when it does not load.
ModelState TestExperiment(const std::string& fixture = {});

}  // namespace meresszim::testing
