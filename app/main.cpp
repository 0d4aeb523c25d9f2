// meresszim: a simulated measurement flows from the factor grid (ui/) through the model
// (model/: the factor values, coded, into the hidden second-order model plus random error) to
// the result box and, when a result file is open, into a data file (datafile/). The command line
// reaches the same model and data files without a window.

#include <iostream>

#include "app/command_line.h"
#include "app/window_start.h"

int main(int argc, char** argv) {
  const meresszim::Arguments args(argv + 1, argv + argc);
  if (std::optional<int> status = meresszim::RunCommandLine(args, std::cout, std::cerr)) {
    return *status;
  }
  return meresszim::RunWindow(argc, argv, args);
}
