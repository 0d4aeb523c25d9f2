// A measurement re-seeds from the clock before each of its 50 draws, so 50 clock reads and 50
// draws are its floor; the target is at most 1.3 times that floor.

#include <benchmark/benchmark.h>

#include <chrono>

#include "model/definition.h"
#include "model/simulation.h"

namespace meresszim {
namespace {

void BM_ClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
}
BENCHMARK(BM_ClockRead);

void BM_FiftyClockReadsAndDraws(benchmark::State& state) {
  ClockSeededRandom random;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      benchmark::DoNotOptimize(std::chrono::steady_clock::now());
      benchmark::DoNotOptimize(random.NextUniform());
    }
  }
}
BENCHMARK(BM_FiftyClockReadsAndDraws);

void BM_SimulateMeasurement(benchmark::State& state) {
  ModelState model = LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.').value();
  ClockSeededRandom random;
  for (auto _ : state) benchmark::DoNotOptimize(SimulateMeasurement(model, random).value());
}
BENCHMARK(BM_SimulateMeasurement);

}  // namespace
}  // namespace meresszim
