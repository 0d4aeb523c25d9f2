#pragma once
// The command line: "meresszim COMMAND ...". Each command reads its arguments, writes its output
// to `out` and one-line errors to `err`, and returns the exit status: 0 when the work was done,
// kExitBadInput for input that cannot be used (the arguments, the definition, a file that is not
// a readable data file, a value out of range), kExitFailure for sound input whose work failed (a
// failed write, a locked file, a model that cannot compute a case).

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "model/result.h"

namespace meresszim {

using Arguments = std::vector<std::string>;
using CommandFunction = int (*)(const Arguments& args, std::ostream& out, std::ostream& err);

struct Command {
  const char* name;
  const char* usage;  // one line, shown by --help
  CommandFunction run;
};

// The commands, in the order --help lists them. Each lives in a cli_*.cpp file of its own.
int RunMeasureCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunSeriesCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunConvertCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunShowCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunKeyCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunCheckCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunSurfaceCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunVariantCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunClassCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunClassCheckCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunClassReportCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunClassAddCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int RunClassCodeCommand(const Arguments& args, std::ostream& out, std::ostream& err);

// Runs the command named by args[0]; --help and --version too. Returns nothing when args do not
// name a command and are the window's (ReadWindowArguments), so that the caller starts the window.
std::optional<int> RunCommandLine(const Arguments& args, std::ostream& out, std::ostream& err);

// The window's arguments, which are "--definition FILE" alone or nothing, read as every
// command's options are: the definition's path when one is given, nothing either when --help is
// among them. A refusal says where the help is.
struct WindowArguments {
  std::optional<std::string> definitionPath;
  bool help = false;
};
Result<WindowArguments> ReadWindowArguments(const Arguments& args);

constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

}  // namespace meresszim
