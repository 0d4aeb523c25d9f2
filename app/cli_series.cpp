// meresszim series [--definition FILE] [--first-column K] [--seed N] FILE: the range check and
// the series run of a design file, as series mode does them, without a window.

#include <memory>
#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "datafile/data_file.h"
#include "datafile/file_formats.h"
#include "series/design_check.h"
#include "series/series_run.h"

namespace meresszim {
namespace {

const std::string kUsage =
    "Használat: meresszim series [--definition FÁJL] [--first-column K] [--seed N] FÁJL\n"
    "Minden esetre egy szimulált mérés a FÁJL tervfájl (" +
    StaExtensionList() +
    ")\n"
    "faktorértékeivel; az eredmények egy új, EREDMENY nevű változóba kerülnek az utolsó változó\n"
    "után, vagy a fájl üres EREDMENY változójába; ha abban már vannak értékek, a fájlt\n"
    "elutasítja. A faktorok értékeit előbb a program ellenőrzi; hiba esetén, és ha a fájlban\n"
    "nincs eset, a fájl nem változik.\n"
    "--first-column K: az első faktort tartalmazó változó sorszáma (1-től); a faktorok az\n"
    "egymás utáni változókban vannak. Elhagyható, ha a fájlban pontosan annyi változó van,\n"
    "ahány faktora a kísérletnek.\n"
    "--definition FÁJL: a beépített helyett ennek a kísérletnek a leírása.\n"
    "--seed N: a mérési hibák véletlenszám-magja (0 és 9223372036854775807 között) az óra\n"
    "helyett; ugyanaz a mag ugyanazzal a tervfájllal és kísérlettel ugyanazt az EREDMENY-t adja.\n";

struct SeriesRequest {
  std::optional<std::string> definitionPath;
  std::optional<int> firstColumn;  // the variable number of the first factor, from 1
  std::string designPath;
  std::optional<std::uint64_t> seed;  // the noise's seed; nothing: the clock
};

Result<SeriesRequest> ReadRequest(const OptionSet& options) {
  if (auto error = PlainCount(options, 1, "Egy tervfájl nevét kell megadni.")) return *error;
  const auto first = WholeOption(options, "--first-column", 1, kMaxFirstColumn);
  if (!first) return Error{first.error()};
  const auto seed = WholeOption(options, "--seed", 0, kMaxSeed);
  if (!seed) return Error{seed.error()};
  SeriesRequest request;
  request.definitionPath = options.Value("--definition");
  if (first.value()) request.firstColumn = static_cast<int>(*first.value());
  request.designPath = options.plain.front();
  if (seed.value()) request.seed = static_cast<std::uint64_t>(*seed.value());
  return request;
}

// The noise of a run: from the seed when one is given, so that anyone can repeat it.
std::unique_ptr<RandomSource> NoiseSource(const std::optional<std::uint64_t>& seed) {
  if (seed) return std::make_unique<SeededRandom>(*seed);
  return std::make_unique<ClockSeededRandom>();
}

// Nothing was written on any failure. A file that holds results already is bad input, and so is
// one the format cannot hold as the run would leave it.
int FailureStatus(const SeriesFailure& failure) {
  switch (failure.kind) {
    case SeriesFailure::Kind::ResultsPresent:
      return kExitBadInput;
    case SeriesFailure::Kind::NotSaved:
      return WriteFailureStatus(failure.cause);
    case SeriesFailure::Kind::NoResult:
      break;
  }
  return kExitFailure;
}

// Checks and runs the open design file; returns the exit status. Its owner then lets it go,
// unwritten unless the run committed its results.
int CheckAndRun(datafile::DataFile& file, const SeriesRequest& request, const ModelState& model,
                std::ostream& out, std::ostream& err) {
  const auto vars = static_cast<std::int16_t>(file.table().vars());
  const auto columns = FactorColumns(request.firstColumn, vars, model.FactorCount);
  if (!columns) return FailCommand(err, columns.error(), kExitBadInput);
  // No case is what a file misread as one line gives: nothing to measure is no success.
  if (file.table().cases() == 0) {
    return FailCommand(err, BadData("A tervfájlban nincs egyetlen eset sem."), kExitBadInput);
  }
  if (const auto bad = CheckDesignValues(file, model, columns.value())) {
    return FailCommand(err, BadData(DescribeBadValue(*bad)), kExitBadInput);
  }
  const auto random = NoiseSource(request.seed);
  const SeriesOutcome outcome = RunSeries(file, model, *random, columns.value());
  if (outcome.failure) {
    return FailCommand(err, request.designPath + ": " + outcome.failure->OneLine(),
                       FailureStatus(*outcome.failure));
  }
  out << outcome.cases << " eset szimulálva.\n";
  return 0;
}

}  // namespace

int RunSeriesCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--definition", "--first-column", "--seed"},
                                       kUsage.c_str(), out, err, options))
    return *status;
  const auto request = ReadRequest(options);
  if (!request) return FailCommand(err, request.error(), kExitBadInput);
  const std::string& path = request.value().designPath;
  if (auto same = OutputThatIsAnInput({path}, {request.value().definitionPath})) {
    return FailCommand(err, *same, kExitBadInput);
  }
  const auto model = LoadExperiment(request.value().definitionPath, CommandLineDecimalSeparator());
  if (!model) return FailCommand(err, model.error(), kExitBadInput);
  UseNumberSettingsForCsv();
  datafile::Outcome<datafile::DataFile> file = datafile::DataFile::Open(path);
  if (!file.ok()) {
    const datafile::Failure& failure = file.failure();
    return FailCommand(err, path + ": " + failure.message, OpenFailureStatus(failure.kind));
  }
  return CheckAndRun(file.value(), request.value(), model.value(), out, err);
}

}  // namespace meresszim
