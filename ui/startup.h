#pragma once
// The start-up of the window: the experiment is read and checked, the window created (its load
// handler detects the decimal separator), shown, and its factor grid filled.

#include <functional>
#include <memory>

#include "model/definition.h"
#include "model/result.h"
#include "ui/form1.h"
#include "ui/module1.h"
#include "ui/window_services.h"

namespace meresszim {

// The program's running state: the shared state and its window, alive until the program ends.
struct Program {
  explicit Program(WindowServices services) : form1(module1, std::move(services)) {}
  Module1 module1;
  Form1 form1;
};

// Reads the experiment definition, or says why it cannot be read.
using ExperimentLoader = std::function<Result<Definition>()>;

// The start-up sequence. A refused definition is shown in a warning titled
// "Hibás kísérletleírás" before any window is shown, and its reason is the result.
Result<std::unique_ptr<Program>> Main(const ExperimentLoader& loadExperiment,
                                      WindowServices services);

}  // namespace meresszim
