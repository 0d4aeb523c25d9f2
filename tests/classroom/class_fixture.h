#pragma once
// A class made by `class new` in a fresh folder, and its codes as the handout lists them.

#include <map>
#include <optional>
#include <string>

#include "tests/datafile/datafile_test_support.h"

namespace meresszim::testing {

inline constexpr const char* kSigma0Definition = MERESSZIM_FIXTURES_DIR "/definition_sigma0.txt";

// The students' codes by name, and the instructor's, read back from the class folder.
struct ClassCodes {
  std::map<std::string, std::string> students;
  std::string instructor;
};
ClassCodes ReadCodes(const std::string& folder);

// `class new` on a roster of the given names, with the noise-free fixture experiment; fails the
// test when it fails.
ClassCodes MakeClass(const TempFolder& temp, const std::string& folder,
                     const std::string& rosterCsv, std::optional<int> budget);

}  // namespace meresszim::testing
