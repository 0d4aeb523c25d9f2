#pragma once
// Runs one command of the command line with captured streams, as a script would see it.

#include <sstream>
#include <string>

#include "app/command_line.h"

namespace meresszim::testing {

// The built-in experiment with an error scale of 0: every measurement is the model value itself.
inline const std::string kSigma0 = MERESSZIM_FIXTURES_DIR "/definition_sigma0.txt";

struct CommandRun {
  int status;  // -1 when the arguments named no command
  std::string out;
  std::string err;
};

inline CommandRun RunCommand(const Arguments& args) {
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status = RunCommandLine(args, out, err);
  return {status.value_or(-1), out.str(), err.str()};
}

}  // namespace meresszim::testing
