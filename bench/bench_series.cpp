// The series run on a 3-factor .sta design file, end to end through the command line's code
// path (open, range check, one measurement per case, the new variable, the close that writes the
// file), against its floor: the same number of measurements plus reading and writing the file
// once. Targets: the run within 1.5 times its floor, and 10 times the cases within 11 times the
// time.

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

// A design file of `cases` cases with every factor inside its range, made once per size.
fs::path PristineDesign(std::int32_t cases) {
  static std::map<std::int32_t, fs::path> made;
  auto [at, isNew] =
      made.try_emplace(cases, Folder() / ("design-" + std::to_string(cases) + ".sta"));
  if (isNew) {
    const StaHandle file = StaCreateFile(3, cases, at->second.c_str());
    for (std::int32_t k = 1; k <= cases; ++k) {
      StaSetData(file, 1, k, k % 241);
      StaSetData(file, 2, k, 210 + k % 281);
      StaSetData(file, 3, k, k % 101);
    }
    StaCloseFile(file);
  }
  return at->second;
}

// A fresh copy of the design file to work on, made while the clock is stopped.
fs::path FreshCopy(benchmark::State& state, std::int32_t cases) {
  state.PauseTiming();
  const fs::path work = Folder() / "work.sta";
  fs::copy_file(PristineDesign(cases), work, fs::copy_options::overwrite_existing);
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

BENCHMARK(BM_SeriesCommand)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SeriesFloor)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace meresszim
