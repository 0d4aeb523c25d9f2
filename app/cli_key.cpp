// meresszim key [--definition FÁJL]: the answer key of an experiment for the instructor — the
// factors, the hidden model, and where the measured value is largest and smallest.

#include <cmath>
#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/cli_report.h"
#include "app/command_line.h"

namespace meresszim {
namespace {

constexpr const char* kUsage =
    "Használat: meresszim key [--definition FÁJL]\n"
    "A kísérlet kulcsa az oktatónak: a faktorok, a rejtett modell, a hiba nélküli mért érték a\n"
    "kezdőértékeknél, legnagyobb és legkisebb értéke a faktorok tartományában, és figyelmeztetés,\n"
    "ha a mérés valahol meghiúsulhat vagy elszállhat.\n"
    "--definition FÁJL: a beépített helyett ennek a kísérletnek a leírása.\n";

// The loop runs over FactorMin and uses the same index in the other lists, so they all have to
// hold one entry per factor. The limits are printed twice, in natural and in coded units, because
// PrintModel's formula works with the coded ones.
void PrintFactors(const ModelState& state, std::ostream& out) {
  out << "Faktorok (természetes egységben):\n";
  for (std::size_t i = 0; i < state.FactorMin.size(); ++i) {
    out << "  " << FactorName(static_cast<int>(i) + 1) << ": " << ShortNumber(state.FactorMin[i])
        << " … " << ShortNumber(state.FactorMax[i]) << ", kezdőérték "
        << ShortNumber(state.FactorValue[i]) << " (kódolva " << ShortNumber(state.CodedMin[i])
        << " … " << ShortNumber(state.CodedMax[i]) << ")\n";
  }
}

// FactorA and FactorB count from 1, so 1 is taken off for the index. Both may name the same
// factor, which is then printed once with both of its numbers.
void PrintActingFactors(const ModelState& state, std::ostream& out) {
  const auto a = static_cast<std::size_t>(state.FactorA - 1);
  const auto b = static_cast<std::size_t>(state.FactorB - 1);
  if (a == b) {
    out << "Hatásos faktor: " << FactorName(state.FactorA) << " (201 és 202)";
  } else {
    out << "Hatásos faktorok: " << FactorName(state.FactorA) << " (201) és "
        << FactorName(state.FactorB) << " (202)";
  }
  // Collects the factors the model does not use. With three factors, FactorA = 1 and FactorB = 3,
  // only i = 1 is left, so the second factor is listed as having no effect.
  std::string others;
  for (std::size_t i = 0; i < state.FactorMin.size(); ++i) {
    if (i != a && i != b)
      others += (others.empty() ? "" : ", ") + FactorName(static_cast<int>(i) + 1);
  }
  if (!others.empty()) out << "; " << others << " nincs hatással az eredményre";
  out << ".\n";
}

// " + 5" or " - 4.3".
std::string SignedTerm(double c) { return (c < 0 ? " - " : " + ") + ShortNumber(std::abs(c)); }

// "(a - 4.3)" or "(b + 5)".
std::string Offset(const char* z, double c) {
  // The model subtracts its offsets, so the sign is turned before printing: c = 4.3 gives "(a -
  // 4.3)" and c = -5 gives "(a + 5)". A zero offset leaves the bare letter, without parentheses.
  if (c == 0.0) return z;
  return std::string("(") + z + SignedTerm(-c) + ")";
}

// This is only the wording of the formula; the values printed elsewhere come from NoErrorValue, so
// the two have to agree for each kind. A kind outside 0 to 3 is described as y without error.
const char* TransformText(std::int16_t kind) {
  switch (kind) {
    case 0:
      return "y + e";
    case 1:
      return "1/(y + e); ha y + e pontosan 0, akkor y";
    case 2:
      return "exp(ln y + e)";
    case 3:
      return "√(y + e)";
    default:
      return "y, hiba nélkül";
  }
}

// The coefficients alternate between multipliers and offsets: c[0], c[2], c[4], c[7] and c[9]
// multiply, while c[1], c[3], c[5], c[6], c[8] and c[10] are subtracted from a or b. The product
// term has two offsets of its own, c[5] and c[6]. c[11] is added outside the parentheses, so the
// sign s does not touch it.
void PrintModel(const ModelState& state, std::ostream& out) {
  const auto& c = state.Coef;
  // Only the sign of ResponseSign enters the formula: -7 gives 0 - 1 = -1, 7 gives 1 - 0 = 1, and
  // 0 gives 0, which leaves y = c[11] everywhere. The raw value is printed beside it.
  out << "A modell kódolt egységben (a = " << FactorName(state.FactorA)
      << ", b = " << FactorName(state.FactorB) << " kódolt értéke):\n"
      << "  y = s·(" << ShortNumber(c[0]) << "·" << Offset("a", c[1]) << "² + " << ShortNumber(c[2])
      << "·" << Offset("b", c[3]) << "² + " << ShortNumber(c[4]) << "·" << Offset("a", c[5]) << "·"
      << Offset("b", c[6]) << " + " << ShortNumber(c[7]) << "·" << Offset("a", c[8]) << " + "
      << ShortNumber(c[9]) << "·" << Offset("b", c[10]) << ")" << SignedTerm(c[11]) << '\n'
      << "  s = " << (state.ResponseSign > 0) - (state.ResponseSign < 0)
      << " (előjel, 203: " << state.ResponseSign << ")\n"
      << "  mért érték: " << TransformText(state.TransformKind)
      << " (transzformáció, 204: " << state.TransformKind << ")\n"
      << "  e: a hiba, σ = " << ShortNumber(state.NoiseSigma)
      << " (200); egy hibahúzás legfeljebb ±" << ShortNumber(ErrorBound(state.NoiseSigma))
      << " (25/√5·σ)\n";
}

// The point holds the model's y, while the extreme is that of the measured value, so both are
// printed. They can run opposite ways: under 1/y, y = 4 measures 0.25 and y = 2 measures 0.5, so
// the larger measured value belongs to the smaller y.
void PrintExtreme(const ModelState& state, const char* which,
                  const std::optional<SurfacePoint>& point, std::ostream& out) {
  out << which << " mért érték hiba nélkül: ";
  // A missing point is a result and not a failure: the key says why there is no such extreme and
  // goes on.
  if (!point) {
    out << "nincs, mert a mért érték a tartományban nem korlátos vagy nem mindenütt számítható.\n";
    return;
  }
  out << ShortNumber(NoErrorValue(state.TransformKind, point->y))
      << " (y = " << ShortNumber(point->y) << "), itt: " << PlaceText(state, *point) << '\n';
}

// One warning line about a risk of measuring; `where` names the region ("a tartományban").
std::string RiskText(const ModelState& state, const MeasurementRisk& risk, const char* where) {
  // The place and its y are put together once, since each of the three warnings names them.
  const std::string place =
      PlaceText(state, risk.where) + " (y = " + ShortNumber(risk.where.y) + ")";
  if (risk.kind == RiskKind::NoMeasurement) {
    return std::string("Figyelmeztetés: ") + where +
           " nem végezhető mérés, mert a hiba nem változtat az eredményen, az pedig 0 vagy nem "
           "számítható; itt: " +
           place + ", ezért a diák első „Számol” parancsa is hibát jelez.";
  }
  if (risk.kind == RiskKind::Explodes) {
    return std::string("Figyelmeztetés: ") + where +
           " a mért érték elszállhat, mert y + e a 0 közelébe kerülhet; például itt: " + place +
           ".";
  }
  // Reached by any kind other than the two tested above, so a new RiskKind would get this sentence
  // unless it has its own branch.
  return std::string("Figyelmeztetés: ") + where +
         " a mérés meghiúsulhat, mert egy hibahúzás kiviheti az értéket a transzformáció "
         "értelmezési tartományából; például itt: " +
         place + ".";
}

}  // namespace

// The loading errors are all told before the first line is printed, so a refused definition leaves
// out empty. The warnings at the end do not change the exit status, which stays 0.
int RunKeyCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--definition"}, kUsage, out, err, options))
    return *status;
  // The command takes no plain arguments, so a definition file named without --definition is
  // refused instead of being passed over.
  if (auto error = PlainCount(options, 0, ""))
    return FailCommand(err, error->message, kExitBadInput);
  const auto path = options.Value("--definition");
  const auto loaded = LoadExperiment(path, CommandLineDecimalSeparator());
  if (!loaded) return FailCommand(err, loaded.error(), kExitBadInput);
  const ModelState& state = loaded.value();

  out << "A kísérlet kulcsa: " << ExperimentName(path) << "\n\n";
  PrintFactors(state, out);
  PrintActingFactors(state, out);
  PrintModel(state, out);
  // The start values are taken in natural units, and just those of the two acting factors are
  // needed. FactorA and FactorB count from 1 here too.
  const double startY = ModelValueAt(state, state.FactorValue[state.FactorA - 1],
                                     state.FactorValue[state.FactorB - 1]);
  const double startValue = NoErrorValue(state.TransformKind, startY);
  // The transformation may have no value at the start, such as the root of a negative y. That is
  // said in words, and y is still printed to show the cause.
  out << "\nMért érték hiba nélkül a kezdőértékeknél: "
      << (std::isfinite(startValue) ? ShortNumber(startValue) : "nincs, a mérés itt nem végezhető")
      << " (y = " << ShortNumber(startY) << ")\n";
  const MeasuredExtremes extremes = FindMeasuredExtremes(state);
  PrintExtreme(state, "Legnagyobb", extremes.largest, out);
  PrintExtreme(state, "Legkisebb", extremes.smallest, out);
  // The two searches are separate, so the key can end with no warning, one or both: the whole
  // range may hold a risk that the start values do not have.
  if (auto risk = FindBoxRisk(state)) out << RiskText(state, *risk, "a tartományban") << '\n';
  if (auto risk = FindStartRisk(state)) out << RiskText(state, *risk, "a kezdőértékeknél") << '\n';
  return 0;
}

}  // namespace meresszim
