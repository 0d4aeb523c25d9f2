#include "app/command_line.h"

#include <array>
#include <ostream>

namespace meresszim {
namespace {

constexpr std::array kCommands = {
    Command{"measure", "measure [--definition FILE] [VALUE...]", RunMeasureCommand},
    Command{"series", "series [--definition FILE] [--first-column K] FILE", RunSeriesCommand},
    Command{"convert", "convert IN OUT", RunConvertCommand},
    Command{"show", "show FILE", RunShowCommand},
    Command{"key", "key [--definition FILE]", RunKeyCommand},
    Command{"check", "check FILE [--definition FILE] [--first-column K]", RunCheckCommand},
    Command{"surface",
            "surface OUT.png|OUT.svg [--definition FILE] [--points FILE [--first-column K]] "
            "[--size WxH]",
            RunSurfaceCommand},
    Command{"variant", "variant OUT.def [--definition BASE] [--seed N] [--count K]",
            RunVariantCommand},
};

void PrintHelp(std::ostream& out) {
  out << "Mérések szimulációja\n\nHasználat:\n"
      << "  meresszim [--definition FILE]\n";
  for (const Command& command : kCommands) out << "  meresszim " << command.usage << '\n';
  out << "  meresszim --help | --version\n"
      << "\nKilépési kód: 0, ha a munka elkészült; 2, ha a bemenet hibás (az argumentumok, a\n"
      << "kísérletleírás, egy nem olvasható adatfájl, egy tartományon kívüli érték); 1, ha a\n"
      << "bemenet jó, de a munka nem sikerült (sikertelen írás, egy másik program által "
         "megnyitott\n"
      << "fájl, egy eset, amelyre a mérés eredménye nem számítható ki).\n";
}

}  // namespace

std::optional<int> RunCommandLine(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  if (args[0] == "--help" || args[0] == "-h") {
    PrintHelp(out);
    return 0;
  }
  if (args[0] == "--version") {
    out << "meresszim " << MERESSZIM_VERSION << '\n';
    return 0;
  }
  for (const Command& command : kCommands) {
    if (args[0] == command.name)
      return command.run(Arguments(args.begin() + 1, args.end()), out, err);
  }
  return std::nullopt;
}

}  // namespace meresszim
