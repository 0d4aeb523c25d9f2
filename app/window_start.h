#pragma once
// The window's start: "meresszim [--definition FILE]". Creates the application, runs the
// start-up sequence and the event loop, and returns the exit status.

#include "app/command_line.h"

namespace meresszim {

int RunWindow(int& argc, char** argv, const Arguments& args);

}  // namespace meresszim
