// meresszim variant KI.def [--definition FÁJL] [--seed N] [--count K]: an experiment of its own
// for each student or group, drawn from a seed, with the instructor's table beside them.

#include <chrono>
#include <ostream>
#include <random>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/cli_report.h"
#include "app/command_line.h"
#include "model/definition_writing.h"
#include "model/surface.h"
#include "model/variant.h"

namespace meresszim {
namespace {

constexpr const char* kUsage =
    "Használat: meresszim variant KI.def [--definition FÁJL] [--seed N] [--count K]\n"
    "A FÁJL kísérlet (alapértelmezés: a beépített) egy változata a KI.def fájlba: ugyanazok a\n"
    "faktorok, tartományok, kezdőértékek, hiba és transzformáció, de a rejtett felület\n"
    "eltolva (a kódolt fél tartomány legfeljebb 25 %-ával) és 0,8–1,25-szörösére nyújtva.\n"
    "--seed N: a véletlenszám-mag (0 és 9223372036854775807 között); ugyanaz a mag ugyanazt\n"
    "a fájlt adja. Nélküle a program választ magot, és kiírja.\n"
    "--count K: K változat (1–99) a KI-01.def, KI-02.def... fájlokba (a k-adik magja\n"
    "N + k - 1), és az oktató táblázata a KI-kulcs.csv fájlba.\n";

constexpr long long kMaxSeed = 9223372036854775807LL;
constexpr long long kMaxCount = 99;

struct VariantRequest {
  std::optional<std::string> basePath;
  std::string outPath;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::optional<int> count;
};

std::uint64_t FreshSeed() {
  std::random_device device;
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // Short enough to type again, and far below the largest seed that --count may step to.
  return ((std::uint64_t{device()} << 20) ^ static_cast<std::uint64_t>(ticks)) &
         ((std::uint64_t{1} << 40) - 1);
}

Result<VariantRequest> ReadRequest(const OptionSet& options) {
  if (options.plain.size() != 1) return Error{"Egy kimeneti fájl nevét kell megadni."};
  VariantRequest request;
  request.basePath = options.Value("--definition");
  request.outPath = options.plain.front();
  const auto seed = WholeOption(options, "--seed", 0, kMaxSeed);
  if (!seed) return Error{seed.error()};
  const auto count = WholeOption(options, "--count", 1, kMaxCount);
  if (!count) return Error{count.error()};
  request.seedGiven = seed.value().has_value();
  request.seed = static_cast<std::uint64_t>(seed.value().value_or(0));
  if (count.value()) request.count = static_cast<int>(*count.value());
  if (request.count && request.seed > static_cast<std::uint64_t>(kMaxSeed - *request.count + 1)) {
    return Error{"A --seed értéke túl nagy ennyi változathoz: " + std::to_string(request.seed)};
  }
  return request;
}

// "dir/name.def" with `suffix` put before the extension: "dir/name-01.def".
std::string WithSuffix(const std::string& path, const std::string& suffix,
                       const std::string& extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return path.substr(0, hasExtension ? dot : path.size()) + suffix + extension;
}

std::string FileExtension(const std::string& path) {
  const std::string bare = WithSuffix(path, "", "");
  return bare.size() < path.size() ? path.substr(bare.size()) : ".def";
}

std::string TwoDigits(int number) { return (number < 10 ? "-0" : "-") + std::to_string(number); }

// The cells of the two model factors, or one cell when both model factors are one factor.
std::string PlaceCells(const ModelState& state, const std::string& a, const std::string& b) {
  return state.FactorA == state.FactorB ? a : a + "," + b;
}

// The column names of the two model factors: `head`, the factor's name, `tail`.
std::string PlaceColumns(const ModelState& base, const std::string& head,
                         const std::string& tail) {
  return PlaceCells(base, head + FactorName(base.FactorA) + tail,
                    head + FactorName(base.FactorB) + tail);
}

std::string TableHeader(const ModelState& base) {
  return "\xEF\xBB\xBF"
         "fájl,mag," +
         PlaceColumns(base, "eltolás ", " (kódolt)") + ",szorzó,legnagyobb," +
         PlaceColumns(base, "legnagyobb ", "") + ",legkisebb," +
         PlaceColumns(base, "legkisebb ", "") + "\n";
}

// One extreme as its cells: the measured value without error and its place; blank cells
// when the measured value has no such bound.
std::string ExtremeCells(const ModelState& state, const std::optional<SurfacePoint>& point) {
  if (!point) return PlaceCells(state, ",", "");  // blank: the value's cell and the place's
  return ShortNumber(NoErrorValue(state.TransformKind, point->y)) + "," +
         PlaceCells(state, ShortNumber(point->a), ShortNumber(point->b));
}

std::string TableRow(const std::string& fileName, const Variant& variant) {
  const MeasuredExtremes extremes = FindMeasuredExtremes(variant.state);
  return fileName + "," + std::to_string(variant.seed) + "," +
         PlaceCells(variant.state, ShortNumber(variant.shiftA), ShortNumber(variant.shiftB)) +
         "," + ShortNumber(variant.scale) + "," + ExtremeCells(variant.state, extremes.largest) +
         "," + ExtremeCells(variant.state, extremes.smallest) + "\n";
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Draws the variant of `seed` into `variant` and writes it to path. On failure, says why on err
// and gives the status: a base without a sound variant is bad input.
std::optional<int> WriteVariant(const ModelState& base, const std::string& baseName,
                                std::uint64_t seed, const std::string& path, Variant& variant,
                                std::ostream& err) {
  auto drawn = DrawVariant(base, seed);
  if (!drawn) return FailCommand(err, drawn.error(), kExitBadInput);
  variant = std::move(drawn).value();
  const std::string heading = baseName + " változata, mag: " + std::to_string(seed);
  if (auto error = SaveTextFile(path, DefinitionText(variant.state, heading))) {
    return FailCommand(err, *error, kExitFailure);
  }
  return std::nullopt;
}

int WriteVariants(const VariantRequest& request, const ModelState& base, std::ostream& out,
                  std::ostream& err) {
  const std::string baseName = ExperimentName(request.basePath);
  if (!request.count) {
    Variant variant;
    if (auto status = WriteVariant(base, baseName, request.seed, request.outPath, variant, err)) {
      return *status;
    }
    out << "Megírva: " << request.outPath << '\n';
    return 0;
  }
  std::string table = TableHeader(base);
  const std::string extension = FileExtension(request.outPath);
  for (int k = 1; k <= *request.count; ++k) {
    const std::string path = WithSuffix(request.outPath, TwoDigits(k), extension);
    Variant variant;
    if (auto status = WriteVariant(base, baseName, request.seed + k - 1, path, variant, err)) {
      return *status;
    }
    table += TableRow(FileName(path), variant);
    out << "Megírva: " << path << '\n';
  }
  const std::string tablePath = WithSuffix(request.outPath, "-kulcs", ".csv");
  if (auto error = SaveTextFile(tablePath, table)) return FailCommand(err, *error, kExitFailure);
  out << "Megírva: " << tablePath << '\n';
  return 0;
}

}  // namespace

int RunVariantCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--definition", "--seed", "--count"}, kUsage, out,
                                       err, options))
    return *status;
  auto request = ReadRequest(options);
  if (!request) return FailCommand(err, request.error(), kExitBadInput);
  const auto base = LoadExperiment(request.value().basePath, CommandLineDecimalSeparator());
  if (!base) return FailCommand(err, base.error(), kExitBadInput);
  if (!request.value().seedGiven) {
    request.value().seed = FreshSeed();
    out << "Véletlenszám-mag: " << request.value().seed << '\n';
  }
  return WriteVariants(request.value(), base.value(), out, err);
}

}  // namespace meresszim
