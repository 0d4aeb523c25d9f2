// The data-file library's two costs that grow with a file, against their targets:
// - logging one measurement (n + 1 cells set, a blank case added, synced) on a result file of
//   100 cases and of 100,000: the larger within 1.5 times the smaller;
// - reading every cell of a 1,000,000-case, 4-variable .sta file (open, every StaGetData,
//   close) within 3 times reading the same bytes with plain read() calls (measured here with
//   pieces of 8 KiB and 64 KiB, and the whole file in one call).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "datafile/sta.h"

namespace meresszim {
namespace {

constexpr std::int16_t kVars = 4;
constexpr std::int32_t kReadCases = 1'000'000;

// A file of this benchmark in the system's temporary folder, removed when the benchmark ends.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("meresszim-bench-" + std::to_string(::getpid()) + "-" + name)) {}
  ~ScratchFile() { std::filesystem::remove(path_); }
  const char* c_str() const { return path_.c_str(); }

 private:
  std::filesystem::path path_;
};

// Fills the blank last case and adds a blank case behind it, as "Számol" does.
void LogMeasurement(StaHandle file, double result) {
  const std::int32_t last = StaGetNCases(file);
  for (std::int16_t var = 1; var < kVars; ++var) StaSetData(file, var, last, var * 10.0);
  StaSetData(file, kVars, last, result);
  if (StaAddCases(file, last, 1) != 0) std::abort();
}

// A result file that has logged `cases` measurements, open for the next one.
StaHandle OpenResultFile(const ScratchFile& path, std::int32_t cases) {
  const StaHandle file = StaCreateFile(kVars, cases, path.c_str());
  for (std::int32_t k = 1; k < cases; ++k) {
    for (std::int16_t var = 1; var <= kVars; ++var) StaSetData(file, var, k, k + var * 0.5);
  }
  LogMeasurement(file, cases);  // the one write of the whole file
  return file;
}

void BM_LogMeasurement(benchmark::State& state) {
  const ScratchFile path("result-" + std::to_string(state.range(0)) + ".sta");
  const StaHandle file = OpenResultFile(path, static_cast<std::int32_t>(state.range(0)));
  double result = 0;
  for (auto _ : state) LogMeasurement(file, ++result);
  StaCloseFile(file);
}

const ScratchFile& MillionCaseFile() {
  static const ScratchFile path("million.sta");
  static const bool made = [] {
    const StaHandle file = StaCreateFile(kVars, kReadCases, path.c_str());
    for (std::int32_t k = 1; k <= kReadCases; ++k) {
      for (std::int16_t var = 1; var <= kVars; ++var) StaSetData(file, var, k, k * 0.25 + var);
    }
    return StaCloseFile(file) == 0;
  }();
  if (!made) std::abort();
  return path;
}

void BM_ReadEveryCell(benchmark::State& state) {
  const ScratchFile& path = MillionCaseFile();
  for (auto _ : state) {
    const StaHandle file = StaOpenFile(path.c_str());
    for (std::int32_t k = 1; k <= kReadCases; ++k) {
      for (std::int16_t var = 1; var <= kVars; ++var) {
        double value;
        StaGetData(file, var, k, &value);
        benchmark::DoNotOptimize(value);
      }
    }
    StaCloseFile(file);
  }
}

// The floor: the same bytes read with read() calls of state.range(0) bytes (0: the whole file
// at once) into a buffer that holds the whole file.
void BM_PlainRead(benchmark::State& state) {
  const ScratchFile& path = MillionCaseFile();
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(path.c_str()));
  const auto piece = state.range(0) == 0 ? size : static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> bytes(size);
    for (std::size_t at = 0; at < size;) {
      const ssize_t got = ::read(fd, bytes.data() + at, std::min(piece, size - at));
      if (got <= 0) std::abort();
      at += static_cast<std::size_t>(got);
    }
    benchmark::DoNotOptimize(bytes.data());
    ::close(fd);
  }
}

BENCHMARK(BM_LogMeasurement)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadEveryCell)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)
    ->Arg(0)
    ->Arg(64 << 10)
    ->Arg(8 << 10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace meresszim
