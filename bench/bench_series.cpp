// The series run on a 3-factor design file (.sta, and .csv with ';' and decimal commas), end to end
// through the command line's code path (open, range check, one measurement per case, the new
// variable, the close that writes the file), against its floor: the same number of measurements
// plus reading and writing the file once. Targets: the run within 1.5 times its floor, and 10 times
// the cases within 11 times the time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app/command_line.h"
#include "datafile/sta.h"
#include "model/definition.h"
#include "model/simulation.h"

namespace meresszim {
namespace {

namespace fs = std::filesystem;

// The benchmark's files, removed when the program ends.
class BenchFolder {
 public:
  BenchFolder()
      : path_(fs::temp_directory_path() / ("meresszim-bench-" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

const BenchFolder& Folder() {
  static const BenchFolder folder;
  return folder;
}

// The file name's ending of each format.
const char* Extension(benchmark::State& state) { return state.range(1) == 0 ? ".sta" : ".csv"; }

// A design file of `cases` cases with every factor inside its range, made once per size and
// format; the .csv one as a Hungarian spreadsheet writes it.
fs::path PristineDesign(std::int32_t cases, const std::string& extension) {
  static std::map<std::string, fs::path> made;
  const std::string name = "design-" + std::to_string(cases) + extension;
  auto [at, isNew] = made.try_emplace(name, Folder() / name);
  if (isNew) {
    const fs::path sta = Folder() / ("made-" + std::to_string(cases) + ".sta");
    const StaHandle file = StaCreateFile(3, cases, sta.c_str());
    for (std::int32_t k = 1; k <= cases; ++k) {
      StaSetData(file, 1, k, k % 240 + 0.5);
      StaSetData(file, 2, k, 210.25 + k % 280);
      StaSetData(file, 3, k, k % 100 + 0.125);
    }
    StaSaveFileAs(file, at->second.c_str(), StaCsvDialect{';', ','});
    StaCloseFile(file);
  }
  return at->second;
}

// A fresh copy of the design file to work on, made while the clock is stopped.
fs::path FreshCopy(benchmark::State& state, std::int32_t cases) {
  state.PauseTiming();
  const std::string extension = Extension(state);
  const fs::path work = Folder() / ("work" + extension);
  fs::copy_file(PristineDesign(cases, extension), work, fs::copy_options::overwrite_existing);
  state.ResumeTiming();
  return work;
}

void BM_SeriesCommand(benchmark::State& state) {
  const auto cases = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const fs::path work = FreshCopy(state, cases);
    std::ostringstream out;
    std::ostringstream err;
    if (RunCommandLine({"series", work.string()}, out, err) != 0)
      state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * cases);
}

// The floor: the file read once (opened), `cases` measurements, the file written once (a
// variable added and the file closed).
void BM_SeriesFloor(benchmark::State& state) {
  const auto cases = static_cast<std::int32_t>(state.range(0));
  ModelState model = LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.').value();
  ClockSeededRandom random;
  for (auto _ : state) {
    const fs::path work = FreshCopy(state, cases);
    const StaHandle file = StaOpenFile(work.c_str());
    for (std::int32_t k = 0; k < cases; ++k) {
      benchmark::DoNotOptimize(SimulateMeasurement(model, random).value());
    }
    StaAddVars(file, 3, 1);
    StaCloseFile(file);
  }
  state.SetItemsProcessed(state.iterations() * cases);
}

// Arguments: the number of cases, and the format (0: .sta, 1: .csv).
BENCHMARK(BM_SeriesCommand)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SeriesFloor)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace meresszim
