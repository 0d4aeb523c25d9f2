// meresszim surface KI.png|KI.svg [--definition FÁJL] [--points FÁJL [--first-column K]]
// [--size SZxM]: a picture of the hidden surface for a debriefing, drawn without a display.

#include <charconv>
#include <cmath>
#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "app/file_extension.h"
#include "datafile/file_formats.h"
#include "datafile/handle_file.h"
#include "model/number_text.h"
#include "plot/gui_application.h"
#include "plot/surface_frame.h"
#include "plot/surface_picture.h"
#include "series/series_run.h"

namespace meresszim {
namespace {

// Built at start-up because the extension list comes from a call; being a global, it keeps the
// c_str() handed to ReadCommandOptions valid.
const std::string kUsage =
    "Használat: meresszim surface KI.png|KI.svg [--definition FÁJL]\n"
    "                         [--points FÁJL [--first-column K]] [--size SZxM]\n"
    "A rejtett felület képe a megbeszéléshez: a hiba nélküli mért érték a modell két faktora\n"
    "szerint (színskála, szintvonalak, a legnagyobb és a legkisebb érték megjelölve). Ha a\n"
    "modell két faktora ugyanaz, vonaldiagram. A formátumot a kiterjesztés adja (.png, .svg).\n"
    "--points FÁJL: az adatfájl (" +
    StaExtensionList() +
    ") minden esete egy pont\n"
    "a helyén; a faktorokat úgy keresi, mint a series parancs (--first-column K: az első faktor\n"
    "változójának sorszáma).\n"
    "A tartományon kívüli és a szöveges vagy üres faktorértékű eseteket kihagyja, a\n"
    "vonaldiagramon azokat is, amelyek helyén nincs érték, és kiírja, hányat és miért.\n"
    "--size SZxM: a kép szélessége és magassága képpontban (alapértelmezés: 800x600, legalább\n"
    "600x450, legfeljebb 4000x4000); a feliratok, jelek és vonalak a képpel együtt nőnek.\n"
    "--definition FÁJL: a beépített helyett ennek a kísérletnek a leírása.\n";

// The upper limit for width and height alike, in pixels; the lower limits are in kSmallestPicture.
constexpr int kMaxSide = 4000;

// One side of the size. The whole text must be a number, so "800px" and an empty text give
// nothing. A negative number does pass here and is refused by the minimum in PictureSize.
std::optional<int> Side(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits at the first "x": "800x600" has x at 3, giving "800" and "600". In "800x600x2" the height
// text is "600x2", which Side refuses. Without the option the size is kDesignSize.
Result<QSize> PictureSize(const std::optional<std::string>& text) {
  if (!text) return kDesignSize;
  const std::size_t x = text->find('x');
  // With no "x" in the text, x is npos and this substr takes the whole text; the height must then
  // be left empty without calling substr, since npos + 1 wraps to 0 and "800" would count as both
  // sides.
  const auto width = Side(std::string_view(*text).substr(0, x));
  const auto height =
      x == std::string::npos ? std::nullopt : Side(std::string_view(*text).substr(x + 1));
  if (!width || !height) {
    return Error{"A --size értéke SZÉLESSÉGxMAGASSÁG legyen, két egész szám: " + *text};
  }
  const QSize size(*width, *height);
  if (size.width() < kSmallestPicture.width() || size.height() < kSmallestPicture.height() ||
      size.width() > kMaxSide || size.height() > kMaxSide) {
    return Error{"A kép legalább " + std::to_string(kSmallestPicture.width()) + "x" +
                 std::to_string(kSmallestPicture.height()) +
                 " képpontos legyen, hogy a feliratai olvashatók maradjanak, és legfeljebb " +
                 std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide) + ": " + *text};
  }
  return size;
}

// The picture's format by the name's extension, in either case; none for another name.
std::optional<PictureFormat> FormatOf(const std::string& path) {
  const std::string extension = LowerCaseExtension(path);
  if (extension == ".png") return PictureFormat::Png;
  if (extension == ".svg") return PictureFormat::Svg;
  return std::nullopt;
}

// The cases of a file that become dots, and how many were left out and why.
struct CasePoints {
  std::vector<std::pair<double, double>> places;
  int outside = 0;  // a model factor outside its range
  int text = 0;     // a model factor's cell holds text
  int blank = 0;    // a model factor's cell is blank
  int noValue = 0;  // the line chart's curve has no value there
};

// Tests the value model holds now for the 1-based factor, bounds included. minmax accepts the two
// limits in either order: 250 and 200 still admit 220.
bool WithinRange(const ModelState& model, std::int16_t factor) {
  const auto i = static_cast<std::size_t>(factor - 1);
  const auto [low, high] = std::minmax(model.FactorMin[i], model.FactorMax[i]);
  return model.FactorValue[i] >= low && model.FactorValue[i] <= high;
}

// Counts case caseNo, whose factor values model holds, as a dot or as left out.
void CountCase(StaHandle file, std::int32_t caseNo, std::int16_t columns, const ModelState& model,
               CasePoints& points) {
  // FactorA and FactorB count from 1, the vectors from 0. When both name the same factor, a and b
  // are equal.
  const double a = model.FactorValue[model.FactorA - 1];
  const double b = model.FactorValue[model.FactorB - 1];
  if (StaIsMissing(a) || StaIsMissing(b)) {
    // columns is the number of variables before the first factor: with columns 2, factor 1 is in
    // variable 3. One text cell is enough to count the case as text, even if the other cell is
    // blank.
    const bool text =
        StaGetText(file, static_cast<std::int16_t>(columns + model.FactorA), caseNo) ||
        StaGetText(file, static_cast<std::int16_t>(columns + model.FactorB), caseNo);
    ++(text ? points.text : points.blank);
  } else if (!WithinRange(model, model.FactorA) || !WithinRange(model, model.FactorB)) {
    // The order of the tests matters: missing values are sorted out before any comparison with the
    // range, and only places within range are asked for a value. Each case ends in exactly one
    // counter or in places.
    ++points.outside;
  } else if (!HasPlaceOnPicture(model, a, b)) {
    ++points.noValue;
  } else {
    points.places.emplace_back(a, b);
  }
}

// The places of the cases of the open file, its factors found as series finds them among the
// variables before the last EREDMENY (all of them when it has none); closes the file.
Result<CasePoints> ReadCasePoints(StaHandle file, ModelState model,
                                  std::optional<int> firstColumn) {
  // data refers to the file behind the handle, so it is used only before StaCloseFile.
  const datafile::DataFile& data = *datafile::FileOfHandle(file);
  const std::int16_t resultVar = LastResultVariable(data);
  // A result variable of 0 means there is none. With the last EREDMENY at variable 5, only
  // variables 1 to 4 are searched for factors.
  const auto vars = resultVar != 0 ? static_cast<std::int16_t>(resultVar - 1) : StaGetNVars(file);
  const auto columns = FactorColumns(firstColumn, vars, model.FactorCount);
  CasePoints points;
  // A failed FactorColumns skips the loop instead of returning at once, so that the file is still
  // closed below before the error goes back.
  for (std::int32_t k = 1; columns && k <= StaGetNCases(file); ++k) {
    // Overwrites the factor values in model, which is why model is taken by value: the caller's
    // copy keeps its start values for the drawing.
    if (!ReadFactorValues(data, k, columns.value(), model)) {
      StaCloseFile(file);
      return Error{WithArticle(k, true) + ". eset nem olvasható. " + kNoFactorVariable};
    }
    CountCase(file, k, columns.value(), model, points);
  }
  StaCloseFile(file);
  if (!columns) return Error{columns.error()};
  return points;
}

// "Nem került a képre 3 eset: 1 a tartományon kívül esik, 2 faktorértéke szöveg.", or nothing
// when every case is a dot.
std::string LeftOutLine(const CasePoints& points) {
  // CountCase raises one counter per case left out, so the sum is a number of cases, not of
  // reasons.
  const int total = points.outside + points.text + points.blank + points.noValue;
  if (total == 0) return {};
  std::string reasons;
  for (const auto& [count, why] : {std::pair{points.outside, " a tartományon kívül esik"},
                                   std::pair{points.text, " faktorértéke szöveg"},
                                   std::pair{points.blank, " faktorértéke üres"},
                                   std::pair{points.noValue, " helyén nincs érték"}}) {
    if (count == 0) continue;
    // The comma depends on whether a reason was already written, not on the position in the list,
    // so skipped zero counts leave no stray comma.
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(count) + why;
  }
  return "Nem került a képre " + std::to_string(total) + " eset: " + reasons + ".";
}

// A checked request: outPath has an extension FormatOf knows, size is within the limits, and
// firstColumn is set only together with pointsPath.
struct SurfaceRequest {
  std::optional<std::string> definitionPath;
  std::optional<std::string> pointsPath;
  std::optional<int> firstColumn;
  std::string outPath;
  QSize size;
};

// Checks what the options alone can tell, before any file is opened. RunSurfaceCommand relies on
// the FormatOf test here when it dereferences the format without asking again.
Result<SurfaceRequest> ReadRequest(const OptionSet& options) {
  if (auto error = PlainCount(options, 1, "Egy kimeneti képfájl nevét kell megadni."))
    return *error;
  SurfaceRequest request;
  request.outPath = options.plain.front();
  if (!FormatOf(request.outPath)) {
    return Error{"A kép neve .png vagy .svg végű legyen: " + request.outPath};
  }
  const auto size = PictureSize(options.Value("--size"));
  if (!size) return Error{size.error()};
  request.size = size.value();
  const auto first = WholeOption(options, "--first-column", 1, kMaxFirstColumn);
  if (!first) return Error{first.error()};
  request.definitionPath = options.Value("--definition");
  request.pointsPath = options.Value("--points");
  // The cast loses nothing, as WholeOption has limited the value to kMaxFirstColumn.
  if (first.value()) request.firstColumn = static_cast<int>(*first.value());
  if (request.firstColumn && !request.pointsPath) {
    return Error{"A --first-column csak a --points mellett adható meg."};
  }
  return request;
}

}  // namespace

// Reads the request, the experiment and then the optional points, draws the picture in memory and
// saves it last, so a failure in an earlier step leaves the output path unwritten.
int RunSurfaceCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status =
          ReadCommandOptions(args, {"--definition", "--points", "--first-column", "--size"},
                             kUsage.c_str(), out, err, options))
    return *status;
  const auto request = ReadRequest(options);
  if (!request) return FailCommand(err, request.error(), kExitBadInput);
  // Compares the output with both input paths before anything is read or saved, so that the
  // picture does not replace the definition or the points file.
  if (auto same = OutputThatIsAnInput({request.value().outPath}, {request.value().definitionPath,
                                                                  request.value().pointsPath})) {
    return FailCommand(err, *same, kExitBadInput);
  }
  const auto model = LoadExperiment(request.value().definitionPath, CommandLineDecimalSeparator());
  if (!model) return FailCommand(err, model.error(), kExitBadInput);
  SurfacePicture picture{ExperimentName(request.value().definitionPath), {}, request.value().size};
  std::string leftOut;
  if (const auto& points = request.value().pointsPath) {
    const StaHandle file = StaOpenFile(points->c_str());
    if (file == 0) return FailCommand(err, *points + ": " + StaLastError(), OpenFailureStatus());
    // ReadCasePoints closes the handle on success and on failure, so it must not be closed or used
    // again here.
    auto read = ReadCasePoints(file, model.value(), request.value().firstColumn);
    if (!read) return FailCommand(err, *points + ": " + read.error(), kExitBadInput);
    // Kept until the picture is saved: when drawing or saving fails, nothing is said on out about
    // cases missing from it.
    leftOut = LeftOutLine(read.value());
    picture.points = std::move(read.value().places);
  }
  // Must come before the drawing, because Qt needs its application object before it can work with
  // fonts.
  EnsureGuiApplication();
  const std::string& path = request.value().outPath;
  const std::string bytes = DrawSurfacePicture(model.value(), picture, *FormatOf(path));
  // Empty bytes are the sign that drawing failed; stopping here keeps an empty file from being
  // saved.
  if (bytes.empty()) return FailCommand(err, "A kép nem készült el: " + path, kExitFailure);
  if (auto error = SaveTextFile(path, bytes)) return FailCommand(err, *error, kExitFailure);
  if (!leftOut.empty()) out << leftOut << '\n';
  out << "Megírva: " << path << '\n';
  return 0;
}

}  // namespace meresszim
