// meresszim variant KI.def [--definition FÁJL] [--seed N] [--count K]: an experiment of its own
// for each student or group, drawn from a seed, with the instructor's table beside them.

#include <algorithm>
#include <chrono>
#include <ostream>
#include <random>
#include <vector>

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
    "véletlenszerűen tükrözve a modellfaktorok irányában, eltolva (a kódolt fél tartomány\n"
    "legfeljebb 50 %-ával) és 0,8–1,25-szörösére nyújtva; a legnagyobb és a legkisebb mért\n"
    "érték helye legalább a modellfaktor tartományának 10 %-ával odébb kerül.\n"
    "--seed N: a véletlenszám-mag (0 és 9223372036854775807 között); ugyanaz a mag ugyanazt\n"
    "a fájlt adja. Nélküle a program választ magot, és kiírja.\n"
    "--count K: K változat (1–99) a KI-01.def, KI-02.def... fájlokba (a k-adik magja\n"
    "N + k - 1), és az oktató táblázata a KI-kulcs.csv fájlba, a számformátum beállítása\n"
    "szerint: tizedesvesszőnél pontosvesszővel tagolva, különben vesszővel és tizedesponttal.\n"
    "A .def fájl minden együtthatót tartalmaz, és a key parancs kiolvassa belőle a megoldást;\n"
    "ha a megoldásnak rejtve kell maradnia, a class parancs osztálymódja való erre.\n";

// Two digits are the width TwoDigits pads to, so up to 99 variants the numbered names have equal
// length and sort in order. The usage text repeats this limit by hand; change both together.
constexpr long long kMaxCount = 99;

// What every handout of variants must be told: the file is the answer too.
constexpr const char* kHandoutNote =
    "Figyelem: a .def fájl a kísérlet minden együtthatóját tartalmazza, a key parancs kiolvassa\n"
    "belőle a megoldást. Ha a megoldásnak rejtve kell maradnia, használja az osztálymódot\n"
    "(meresszim class --help): ott a változatok az oktató gépén maradnak.\n";

// An unset count differs from a count of 1: unset writes one file under outPath itself and no
// table, while 1 writes a numbered file and the table.
struct VariantRequest {
  std::optional<std::string> basePath;
  std::string outPath;
  std::uint64_t seed = 0;
  // Keeps a typed seed of 0 apart from no seed at all, since seed is 0 in both cases after
  // ReadRequest.
  bool seedGiven = false;
  std::optional<int> count;
};

// Mixes the device's number with the clock's ticks. The shift puts the device's low 20 bits in
// bits 20 to 39, the clock alone fills bits 0 to 19, and the mask drops the rest, so the seed is
// at most 1,099,511,627,775.
std::uint64_t FreshSeed() {
  std::random_device device;
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // Short enough to type again, and far below the largest seed that --count may step to.
  return ((std::uint64_t{device()} << 20) ^ static_cast<std::uint64_t>(ticks)) &
         ((std::uint64_t{1} << 40) - 1);
}

// Checks the arguments in order and returns the first complaint. An absent option counts as read,
// with an empty optional inside, so the error checks below stop on bad values and not on missing
// ones.
Result<VariantRequest> ReadRequest(const OptionSet& options) {
  if (auto error = PlainCount(options, 1, "Egy kimeneti fájl nevét kell megadni.")) return *error;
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
  // The last variant takes seed + count - 1, which must not pass kMaxSeed. Subtracting from
  // kMaxSeed instead of adding to the seed keeps the signed arithmetic from overflowing. With a
  // count of 3 the largest seed let through is kMaxSeed - 2, whose third variant gets kMaxSeed
  // itself.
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
  // A dot counts when it stands after the last slash: "out.d/name" has no extension, so the suffix
  // goes to the end of the whole path instead of into the folder's name.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return path.substr(0, hasExtension ? dot : path.size()) + suffix + extension;
}

// Strips the extension with WithSuffix and returns what was cut off, so both agree on where it
// begins: "dir/name.txt" gives ".txt". A name without one gets ".def", which applies to numbered
// files; a single output keeps its name as typed.
std::string FileExtension(const std::string& path) {
  const std::string bare = WithSuffix(path, "", "");
  return bare.size() < path.size() ? path.substr(bare.size()) : ".def";
}

std::string TwoDigits(int number) { return (number < 10 ? "-0" : "-") + std::to_string(number); }

// The instructor's table in the dialect of the number settings, as spreadsheets open it.
class KeyTable {
 public:
  // Writes the header row at once, so the text starts with it even before a variant is added.
  KeyTable(const ModelState& base, StaCsvDialect dialect) : base_(base), dialect_(dialect) {
    // The byte-order mark tells spreadsheets that the accented headers are UTF-8.
    text_ = "\xEF\xBB\xBF";
    // The order here must match AddVariant cell for cell, as nothing else ties a value to its
    // header. With two model factors a row has 2 + 2 + 2 + 1 + 3 + 3 = 13 cells; with one it has 2
    // + 1 + 1 + 1 + 2 + 2 = 9.
    std::vector<std::string> cells = {"fájl", "mag"};
    AddFactorCells(cells, "tükrözve ", "");
    AddFactorCells(cells, "eltolás ", " (kódolt)");
    cells.push_back("szorzó");
    for (const std::string side : {"legnagyobb", "legkisebb"}) {
      cells.push_back(side);
      AddFactorCells(cells, side + " ", "");
    }
    AddRow(cells);
  }

  // Adds one row in the header's order. The extremes are searched on the variant's own state, not
  // the base's, because mirroring, shifting and scaling move them.
  void AddVariant(const std::string& fileName, const Variant& variant) {
    std::vector<std::string> cells = {Text(fileName), std::to_string(variant.seed)};
    AddPair(cells, YesNo(variant.mirrorA), YesNo(variant.mirrorB));
    AddPair(cells, Number(variant.shiftA), Number(variant.shiftB));
    cells.push_back(Number(variant.scale));
    const MeasuredExtremes extremes = FindMeasuredExtremes(variant.state);
    AddExtreme(cells, variant.state, extremes.largest);
    AddExtreme(cells, variant.state, extremes.smallest);
    AddRow(cells);
  }

  const std::string& text() const { return text_; }

 private:
  // Asks the base, not the variant, so that the header and each row decide alike how many cells a
  // pair takes.
  bool OneFactor() const { return base_.FactorA == base_.FactorB; }

  // One cell per model factor: "head X1 tail", and "head X2 tail" unless they are one factor.
  void AddFactorCells(std::vector<std::string>& cells, const std::string& head,
                      const std::string& tail) const {
    AddPair(cells, head + FactorName(base_.FactorA) + tail,
            head + FactorName(base_.FactorB) + tail);
  }

  // Header and value pairs both pass through here, so they shrink together when the model has one
  // factor; b is then dropped.
  void AddPair(std::vector<std::string>& cells, const std::string& a, const std::string& b) const {
    cells.push_back(a);
    if (!OneFactor()) cells.push_back(b);
  }

  // The measured value without error and its place; blank cells when the measured value has no
  // such bound.
  void AddExtreme(std::vector<std::string>& cells, const ModelState& state,
                  const std::optional<SurfacePoint>& point) const {
    // Pushes as many blanks as the filled branch pushes values. With fewer, the cells of the
    // smallest value would slide under the headers of the largest.
    if (!point) {
      cells.push_back("");
      AddPair(cells, "", "");
      return;
    }
    cells.push_back(Number(NoErrorValue(state.TransformKind, point->y)));
    AddPair(cells, Number(point->a), Number(point->b));
  }

  std::string Number(double value) const {
    std::string text = ShortNumber(value);
    // Numbers are not quoted, so the dialect's decimal mark must differ from its separator, or 1,5
    // would split into two cells.
    std::replace(text.begin(), text.end(), '.', dialect_.decimalMark);
    return text;
  }

  // A text in quotes when it holds the separator, a quote or a line end.
  std::string Text(const std::string& text) const {
    // With a semicolon as separator, lab;1.def becomes "lab;1.def" in quotes, and a quote inside
    // the name is doubled. Other names go in unchanged.
    if (text.find_first_of(std::string{dialect_.separator, '"', '\n', '\r'}) == std::string::npos) {
      return text;
    }
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  }

  static std::string YesNo(bool yes) { return yes ? "igen" : "nem"; }

  // Separators go between cells, so none trails the last one, but a blank cell still keeps its
  // place.
  void AddRow(const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text_ += dialect_.separator;
      text_ += cells[i];
    }
    text_ += '\n';
  }

  // A reference, not a copy: the base state must outlive the table.
  const ModelState& base_;
  StaCsvDialect dialect_;
  std::string text_;
};

// Without a slash find_last_of returns npos, and adding 1 wraps it to 0, so the whole path comes
// back.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Draws the variant of `seed` into `variant` and writes it to path. On failure, says why on err
// and gives the status: a base without a sound variant is bad input.
std::optional<int> WriteVariant(const ModelState& base, const std::string& baseName,
                                std::uint64_t seed, const std::string& path, Variant& variant,
                                std::ostream& err) {
  auto drawn = DrawVariant(base, seed);
  if (!drawn) return FailCommand(err, drawn.error(), kExitBadInput);
  variant = std::move(drawn).value();
  // The heading carries the base's name and the seed, the two things needed to draw this variant
  // again.
  const std::string heading = baseName + " változata, mag: " + std::to_string(seed);
  if (auto error = SaveTextFile(path, DefinitionText(variant.state, heading))) {
    return FailCommand(err, *error, kExitFailure);
  }
  return std::nullopt;
}

// The files a request writes: its variant, or with --count the K variants and then the table.
std::vector<std::string> OutputPaths(const VariantRequest& request) {
  // WriteVariants relies on the positions: variant k is at k - 1 and the table is last. For KI.def
  // and a count of 2 the list is KI-01.def, KI-02.def, KI-kulcs.csv.
  if (!request.count) return {request.outPath};
  std::vector<std::string> paths;
  const std::string extension = FileExtension(request.outPath);
  for (int k = 1; k <= *request.count; ++k) {
    paths.push_back(WithSuffix(request.outPath, TwoDigits(k), extension));
  }
  paths.push_back(WithSuffix(request.outPath, "-kulcs", ".csv"));
  return paths;
}

// Stops at the first failure. Variants written before it stay on disk, but the table, saved last,
// is then not written.
int WriteVariants(const VariantRequest& request, const std::vector<std::string>& paths,
                  const ModelState& base, std::ostream& out, std::ostream& err) {
  const std::string baseName = ExperimentName(request.basePath);
  if (!request.count) {
    Variant variant;
    if (auto status = WriteVariant(base, baseName, request.seed, paths.front(), variant, err)) {
      return *status;
    }
    out << "Megírva: " << paths.front() << '\n' << kHandoutNote;
    return 0;
  }
  KeyTable table(base, CommandLineCsvDialect());
  for (int k = 1; k <= *request.count; ++k) {
    const std::string& path = paths[static_cast<std::size_t>(k - 1)];
    Variant variant;
    // Seed 40 gives the third variant 42, so any one file can be drawn again alone with --seed 42.
    if (auto status = WriteVariant(base, baseName, request.seed + k - 1, path, variant, err)) {
      return *status;
    }
    // The row is added after the file is written, under its bare name, since the table lands in
    // the same folder.
    table.AddVariant(FileName(path), variant);
    out << "Megírva: " << path << '\n';
  }
  if (auto error = SaveTextFile(paths.back(), table.text())) {
    return FailCommand(err, *error, kExitFailure);
  }
  out << "Megírva: " << paths.back() << '\n' << kHandoutNote;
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
  const std::vector<std::string> paths = OutputPaths(request.value());
  // Runs before anything is written and compares each output name, not just the one typed: KI.def
  // with --count 3 and --definition KI-02.def would otherwise overwrite its own base.
  if (auto same = OutputThatIsAnInput(paths, {request.value().basePath})) {
    return FailCommand(err, *same, kExitBadInput);
  }
  const auto base = LoadExperiment(request.value().basePath, CommandLineDecimalSeparator());
  if (!base) return FailCommand(err, base.error(), kExitBadInput);
  // Drawn once the base has loaded, so a bad definition prints no seed. ReadRequest checked the
  // range with seed 0; the check still holds, as a fresh seed stays below 2^40 and at most 98 is
  // added.
  if (!request.value().seedGiven) {
    request.value().seed = FreshSeed();
    out << "Véletlenszám-mag: " << request.value().seed << '\n';
  }
  return WriteVariants(request.value(), paths, base.value(), out, err);
}

}  // namespace meresszim
