// meresszim measure [--definition FILE] [VALUE...]: one measurement, for the start values or for
// the VALUEs given in factor order; factors not given keep their start values.

#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "model/factor_value.h"
#include "model/number_text.h"
#include "model/simulation.h"

namespace meresszim {
namespace {

constexpr const char* kUsage =
    "Használat: meresszim measure [--definition FÁJL] [ÉRTÉK...]\n"
    "Egy szimulált mérés a faktorok kezdőértékeivel, vagy a faktorok sorrendjében megadott\n"
    "értékekkel (a meg nem adott faktorok a kezdőértéküket tartják meg). Tizedesjel lehet\n"
    "pont és vessző is. --definition FÁJL: a beépített helyett ennek a kísérletnek a leírása.\n";

// Why the text given for factor i (0-based) is refused, if it is: unlike the grid, the command
// line takes no text that is not a number.
std::optional<Error> RefusalOf(const std::string& text, std::size_t i, const FactorEntry& entry,
                               const ModelState& state, char separator) {
  const std::string head = "Az " + FactorName(static_cast<int>(i) + 1) + " faktor értéke ";
  if (!entry.isNumber) return Error{BadData(head + "nem szám: „" + text + "”.")};
  if (entry.inRange) return std::nullopt;
  return Error{BadData(
      head + OutOfRangeText("„" + text + "”", state.FactorMin[i], state.FactorMax[i], separator) +
      ".")};
}

// Sets the factor values from the texts given, checked as the factor grid checks them.
std::optional<Error> ApplyValues(const Arguments& values, char separator, ModelState& state) {
  if (values.size() > state.FactorValue.size()) {
    return Error{"Túl sok érték: a kísérletnek " + std::to_string(state.FactorValue.size()) +
                 " faktora van."};
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const FactorEntry entry =
        ReadFactorEntry(values[i], state.FactorMin[i], state.FactorMax[i], separator);
    if (auto refusal = RefusalOf(values[i], i, entry, state, separator)) return refusal;
    state.FactorValue[i] = entry.value;
  }
  return std::nullopt;
}

}  // namespace

int RunMeasureCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  // Only arguments that begin with "--" are options: "-4" is a value.
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--definition"}, kUsage, out, err, options))
    return *status;
  const char separator = CommandLineDecimalSeparator();
  auto state = LoadExperiment(options.Value("--definition"), separator);
  if (!state) return FailCommand(err, state.error(), kExitBadInput);
  if (auto error = ApplyValues(options.plain, separator, state.value())) {
    return FailCommand(err, error->message, kExitBadInput);
  }
  ClockSeededRandom random;
  const auto measurement = SimulateMeasurement(state.value(), random);
  if (!measurement) return FailCommand(err, measurement.error(), kExitFailure);
  out << NumberText(measurement.value(), '.') << '\n';
  return 0;
}

}  // namespace meresszim
