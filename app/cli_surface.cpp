// meresszim surface KI.png|KI.svg [--definition FÁJL] [--points FÁJL [--first-column K]]
// [--size SZxM]: a picture of the hidden surface for a debriefing, drawn without a display.

#include <charconv>
#include <cmath>
#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "model/number_text.h"
#include "plot/gui_application.h"
#include "plot/surface_picture.h"
#include "series/series_run.h"

namespace meresszim {
namespace {

constexpr const char* kUsage =
    "Használat: meresszim surface KI.png|KI.svg [--definition FÁJL]\n"
    "                         [--points FÁJL [--first-column K]] [--size SZxM]\n"
    "A rejtett felület képe a megbeszéléshez: a hiba nélküli mért érték a modell két faktora\n"
    "szerint (színskála, szintvonalak, a legnagyobb és a legkisebb érték megjelölve). Ha a\n"
    "modell két faktora ugyanaz, vonaldiagram. A formátumot a kiterjesztés adja (.png, .svg).\n"
    "--points FÁJL: az adatfájl (.sta vagy .csv) minden esete egy pont a helyén; a faktorokat\n"
    "úgy keresi, mint a series parancs (--first-column K: az első faktor változójának sorszáma).\n"
    "--size SZxM: a kép szélessége és magassága képpontban (alapértelmezés: 800x600; 200 és\n"
    "4000 között).\n"
    "--definition FÁJL: a beépített helyett ennek a kísérletnek a leírása.\n";

constexpr int kMinSide = 200;
constexpr int kMaxSide = 4000;

std::optional<int> Side(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < kMinSide || value > kMaxSide) return std::nullopt;
  return value;
}

Result<QSize> PictureSize(const std::optional<std::string>& text) {
  if (!text) return QSize(800, 600);
  const std::size_t x = text->find('x');
  const auto width = Side(std::string_view(*text).substr(0, x));
  const auto height =
      x == std::string::npos ? std::nullopt : Side(std::string_view(*text).substr(x + 1));
  if (!width || !height) {
    return Error{"A --size értéke SZÉLESSÉGxMAGASSÁG legyen, mindkettő " +
                 std::to_string(kMinSide) + " és " + std::to_string(kMaxSide) +
                 " közötti egész: " + *text};
  }
  return QSize(*width, *height);
}

bool HasPictureExtension(const std::string& path) {
  for (const char* extension : {".png", ".svg", ".PNG", ".SVG"}) {
    const std::string end(extension);
    if (path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0) {
      return true;
    }
  }
  return false;
}

// The places of the cases of the open file, its factors found as series finds them among the
// variables before the last EREDMENY (all of them when it has none); closes the file.
Result<std::vector<std::pair<double, double>>> CasePlaces(StaHandle file, ModelState model,
                                                          std::optional<int> firstColumn) {
  const std::int16_t resultVar = LastResultVariable(file);
  const auto vars = resultVar != 0 ? static_cast<std::int16_t>(resultVar - 1) : StaGetNVars(file);
  const auto columns = FactorColumns(firstColumn, vars, model.FactorCount);
  std::vector<std::pair<double, double>> places;
  for (std::int32_t k = 1; columns && k <= StaGetNCases(file); ++k) {
    if (!ReadFactorValues(file, k, columns.value(), model)) {
      StaCloseFile(file);
      return Error{WithArticle(k, true) + ". eset nem olvasható: " + StaLastError()};
    }
    const double a = model.FactorValue[model.FactorA - 1];
    const double b = model.FactorValue[model.FactorB - 1];
    if (!StaIsMissing(a) && !StaIsMissing(b)) places.emplace_back(a, b);
  }
  StaCloseFile(file);
  if (!columns) return Error{columns.error()};
  return places;
}

struct SurfaceRequest {
  std::optional<std::string> definitionPath;
  std::optional<std::string> pointsPath;
  std::optional<int> firstColumn;
  std::string outPath;
  QSize size;
};

Result<SurfaceRequest> ReadRequest(const OptionSet& options) {
  if (options.plain.size() != 1) return Error{"Egy kimeneti képfájl nevét kell megadni."};
  SurfaceRequest request;
  request.outPath = options.plain.front();
  if (!HasPictureExtension(request.outPath)) {
    return Error{"A kép neve .png vagy .svg végű legyen: " + request.outPath};
  }
  const auto size = PictureSize(options.Value("--size"));
  if (!size) return Error{size.error()};
  request.size = size.value();
  const auto first = WholeOption(options, "--first-column", 1, 32767);
  if (!first) return Error{first.error()};
  request.definitionPath = options.Value("--definition");
  request.pointsPath = options.Value("--points");
  if (first.value()) request.firstColumn = static_cast<int>(*first.value());
  if (request.firstColumn && !request.pointsPath) {
    return Error{"A --first-column csak a --points mellett adható meg."};
  }
  return request;
}

}  // namespace

int RunSurfaceCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status =
          ReadCommandOptions(args, {"--definition", "--points", "--first-column", "--size"}, kUsage,
                             out, err, options))
    return *status;
  const auto request = ReadRequest(options);
  if (!request) return FailCommand(err, request.error(), kExitBadInput);
  const auto model = LoadExperiment(request.value().definitionPath, CommandLineDecimalSeparator());
  if (!model) return FailCommand(err, model.error(), kExitBadInput);
  SurfacePicture picture{ExperimentName(request.value().definitionPath), {}, request.value().size};
  if (const auto& points = request.value().pointsPath) {
    const StaHandle file = StaOpenFile(points->c_str());
    if (file == 0) return FailCommand(err, *points + ": " + StaLastError(), OpenFailureStatus());
    auto places = CasePlaces(file, model.value(), request.value().firstColumn);
    if (!places) return FailCommand(err, *points + ": " + places.error(), kExitBadInput);
    picture.points = std::move(places).value();
  }
  EnsureGuiApplication();
  const std::string failure = WriteSurfacePicture(model.value(), picture, request.value().outPath);
  if (!failure.empty()) return FailCommand(err, failure, kExitFailure);
  out << "Megírva: " << request.value().outPath << '\n';
  return 0;
}

}  // namespace meresszim
