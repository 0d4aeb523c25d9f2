/*
 * Decides whether the arguments name a command, ask for the version or help, or belong to the
 * window. The first argument is looked up in one table, which also supplies the help's usage
 * lines, and a match runs with the arguments after it. Anything else is read as the window's
 * arguments: a refusal ends with a status, and sound ones without --help return nothing, which
 * tells the caller to open the window.
 */
#include "app/command_line.h"

#include <array>
#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_options.h"

namespace meresszim {
namespace {

// A new entry here is enough for both the dispatch and the general help.
constexpr std::array kCommands = {
    Command{"measure", "measure [--definition FÁJL] [ÉRTÉK...]", RunMeasureCommand},
    Command{"series", "series [--definition FÁJL] [--first-column K] [--seed N] FÁJL",
            RunSeriesCommand},
    Command{"convert", "convert [--csv-dialect comma|semicolon|tab] BE KI", RunConvertCommand},
    Command{"show", "show FÁJL", RunShowCommand},
    Command{"key", "key [--definition FÁJL]", RunKeyCommand},
    Command{"check", "check FÁJL [--definition FÁJL] [--first-column K]", RunCheckCommand},
    Command{"surface",
            "surface KI.png|KI.svg [--definition FÁJL] [--points FÁJL [--first-column K]] "
            "[--size SZxM]",
            RunSurfaceCommand},
    Command{"variant", "variant KI.def [--definition FÁJL] [--seed N] [--count K]",
            RunVariantCommand},
    Command{"class",
            "class new|serve|definition|check|report|reveal|add|code MAPPA ... (class --help)",
            RunClassCommand},
};

void PrintHelp(std::ostream& out) {
  out << "Mérések szimulációja\n\nHasználat:\n"
      << "  meresszim [--definition FÁJL]\n";
  for (const Command& command : kCommands) out << "  meresszim " << command.usage << '\n';
  out << "  meresszim --help | -h | --version\n"
      << "\nMinden parancs kiírja a saját használatát: meresszim PARANCS --help (vagy -h).\n"
      << "Egy kapcsolót csak egyszer lehet megadni; a -- után minden argumentum fájlnév vagy "
         "érték.\n"
      << "\nKilépési kód: 0, ha a munka elkészült; 2, ha a bemenet hibás (az argumentumok, a\n"
      << "kísérletleírás, egy nem olvasható adatfájl, egy tartományon kívüli érték); 1, ha a\n"
      << "bemenet jó, de a munka nem sikerült (sikertelen írás, egy másik program által "
         "megnyitott\n"
      << "fájl, egy eset, amelyre a mérés eredménye nem számítható ki).\n";
}

// The window's refusals end with where the help is, as no command's usage is at hand.
Error WithHelpHint(std::string message) {
  // Drops the full stop so that the hint in brackets continues the sentence.
  if (!message.empty() && message.back() == '.') message.pop_back();
  return Error{message + " (súgó: meresszim --help)"};
}

}  // namespace

Result<WindowArguments> ReadWindowArguments(const Arguments& args) {
  auto read = ReadOptions(args, {"--definition"});
  if (!read) return WithHelpHint(read.error());
  const OptionSet& options = read.value();
  // Tested before the plain arguments, so --help wins even beside a stray word.
  if (options.help) return WindowArguments{std::nullopt, true};
  // A plain word in first place was meant as a command, so it is named in the refusal; one further
  // back falls to the count check below. With no arguments plain is empty, and args.front() is not
  // reached.
  if (!options.plain.empty() && options.plain.front() == args.front()) {
    return WithHelpHint("Ismeretlen parancs: " + args.front());
  }
  if (auto error = PlainCount(options, 0, "")) return WithHelpHint(error->message);
  return WindowArguments{options.Value("--definition"), false};
}

std::optional<int> RunCommandLine(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  if (args[0] == "--version") {
    out << "meresszim " << MERESSZIM_VERSION << '\n';
    return 0;
  }
  for (const Command& command : kCommands) {
    // The name must match exactly, and the command receives the arguments without it.
    if (args[0] == command.name)
      return command.run(Arguments(args.begin() + 1, args.end()), out, err);
  }
  const auto window = ReadWindowArguments(args);
  if (!window) return FailCommand(err, window.error(), kExitBadInput);
  if (!window.value().help) return std::nullopt;
  PrintHelp(out);
  return 0;
}

}  // namespace meresszim
