// meresszim check FÁJL [--definition FÁJL] [--first-column K]: were the measurements of a
// handed-in data file made by this experiment? Status 0 when every case is possible and the
// draws look honest, 1 when not, 2 when the file or the definition is refused.

#include <cmath>
#include <ostream>
#include <vector>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/cli_report.h"
#include "app/command_line.h"
#include "datafile/file_formats.h"
#include "datafile/handle_file.h"
#include "datafile/sta.h"
#include "model/dot_number.h"
#include "model/measurement_check.h"
#include "model/number_text.h"
#include "model/surface.h"
#include "series/series_run.h"

namespace meresszim {
namespace {

// Judges each case of a data file against an experiment's model and prints a Hungarian report
// whose verdict becomes the exit status. RunCheckCommand reads the options, loads the model and
// opens the file, and CheckFile then finds the result variable and the factor columns. CheckCases
// walks the cases and gathers everything into one CheckOutcome, which Report reads only after the
// file has been closed. A case is judged alone first, and the draws of the cases are then judged
// together by their mean and spread. Unusable input ends the command with one message before any
// part of the report is printed.
const std::string kUsage =
    "Használat: meresszim check FÁJL [--definition FÁJL] [--first-column K]\n"
    "Ellenőrzi, hogy a FÁJL adatfájl (" +
    StaExtensionList() +
    ") méréseit ez a\n"
    "kísérlet adhatta-e: minden eset értéke (az utolsó EREDMENY nevű változóból) a\n"
    "faktorértékeivel együtt meghatároz egy hibát; lehetetlen az eset, ha ekkora hiba nem\n"
    "fordulhat elő, ha az értéket a transzformáció nem adhatja, vagy ha egy faktor a\n"
    "tartományán kívül esik. A szöveges érték is lehetetlen; az üres értékű esetet nem ítéli\n"
    "meg, csak megszámolja. A hibák átlaga és szórása is összevethető azzal, amit ennyi\n"
    "mérésnél várni lehet.\n"
    "Kilépési kód: 0, ha minden rendben; 1, ha van lehetetlen eset vagy gyanús a szórás;\n"
    "2, ha a fájl vagy a kísérletleírás nem használható.\n"
    "--first-column K: az első faktort tartalmazó változó sorszáma (1-től), mint a series\n"
    "parancsnál; elhagyható, ha az EREDMENY előtt pontosan a faktorok állnak.\n"
    "--definition FÁJL: a beépített helyett ennek a kísérletnek a leírása.\n";

// Kept for impossible cases only. Which fields of judgement carry meaning depends on its verdict:
// factor is read for the two factor verdicts, draw for those that ImpossibleLine has no label for.
struct CheckedCase {
  std::int32_t caseNo;
  double value;
  CaseJudgement judgement;
  std::optional<std::string> text;  // of the cell judged missing, when it holds text
};

// Each case that could be read lands in exactly one of cases, blankCases and blankResults. Of 10
// cases with one wholly blank and two lacking just the result, cases ends at 7. The impossible
// ones are counted within cases as well.
struct CheckOutcome {
  std::int32_t cases = 0;
  std::int32_t blankCases = 0;  // every cell blank, as an unfinished result file leaves its last
  std::vector<std::int32_t> blankResults;  // cases with factors but a blank result cell
  std::vector<CheckedCase> impossible;
  std::vector<ImpliedDraw> draws;
};

// One filled factor is enough to make the row a real case, so a row with factors but no result
// goes on to JudgeCase instead of being skipped here.
bool AllBlank(const ModelState& state, double value) {
  for (double x : state.FactorValue) {
    if (!StaIsMissing(x)) return false;
  }
  return StaIsMissing(value);
}

// Judges case k, whose factor values model holds, into outcome. A blank result proves nothing
// either way and is only counted; a text there or in a factor is named.
void JudgeCase(StaHandle file, const ModelState& model, std::int16_t firstColumn,
               std::int16_t resultVar, std::int32_t k, double value, CheckOutcome& outcome) {
  const CaseJudgement judgement = JudgeMeasurement(model, value);
  std::optional<std::string> text;
  // NoValue alone does not condemn a case: a cell with text is evidence and goes on to the
  // impossible list, while a cell without text returns before cases is raised.
  if (judgement.verdict == CaseVerdict::NoValue) {
    text = StaGetText(file, resultVar, k);
    if (!text) {
      outcome.blankResults.push_back(k);
      return;
    }
  } else if (judgement.verdict == CaseVerdict::FactorMissing) {
    // judgement.factor counts from 0 and firstColumn is the variable of factor 0, so factor 2 with
    // firstColumn 3 is variable 5. The sum is an int and has to be narrowed back to the type of a
    // variable number.
    text = StaGetText(file, static_cast<std::int16_t>(firstColumn + judgement.factor), k);
  }
  ++outcome.cases;
  // Whatever the verdict, a draw that could be computed joins the statistics, so impossible cases
  // can shift the mean and spread that are printed.
  if (judgement.draw) outcome.draws.push_back({*judgement.draw, judgement.drawSlack});
  if (judgement.verdict != CaseVerdict::Possible) {
    outcome.impossible.push_back({k, value, judgement, std::move(text)});
  }
}

// Judges every case of the open file; nothing when a cell cannot be read.
Result<CheckOutcome> CheckCases(StaHandle file, ModelState model, std::int16_t firstColumn,
                                std::int16_t resultVar) {
  // model is a copy of the caller's, because ReadFactorValues overwrites its factor values for
  // each case. The model that CheckFile later hands to Report keeps its own values.
  CheckOutcome outcome;
  // Cases are numbered from 1, and k is also the number shown to the user.
  for (std::int32_t k = 1; k <= StaGetNCases(file); ++k) {
    double value = 0.0;
    if (!ReadFactorValues(*datafile::FileOfHandle(file), k, firstColumn, model)) {
      return Error{WithArticle(k, true) + ". eset nem olvasható. " + kNoFactorVariable};
    }
    // A nonzero return means the cell could not be read, which is different from a missing value:
    // it stops the whole check. StaLastError is copied into the message at once, before CheckFile
    // closes the file.
    if (StaGetData(file, resultVar, k, &value) != 0) {
      return Error{WithArticle(k, true) + ". eset nem olvasható: " + StaLastError()};
    }
    if (AllBlank(model, value)) {
      ++outcome.blankCases;
    } else {
      JudgeCase(file, model, firstColumn, resultVar, k, value, outcome);
    }
  }
  return outcome;
}

std::string ImpossibleLine(const ModelState& state, const CheckedCase& checked) {
  const CaseJudgement& j = checked.judgement;
  const std::string head = "  " + std::to_string(checked.caseNo) + ". eset: ";
  // The verdicts with a case label are explained without a draw. The ones that fall to default are
  // explained by the draw, which is dereferenced below the switch, so a new verdict that comes
  // without a draw needs a label of its own.
  switch (j.verdict) {
    case CaseVerdict::FactorOutOfRange:
      return head + FactorName(j.factor) + " a tartományán kívül esik";
    case CaseVerdict::FactorMissing:
      if (checked.text) {
        return head + FactorName(j.factor) + " értéke nem szám: „" + *checked.text + "”";
      }
      return head + FactorName(j.factor) + " értéke hiányzik";
    case CaseVerdict::NoValue:  // only a text: a blank result is counted apart
      return head + "az érték nem szám: „" + checked.text.value_or("") + "”";
    case CaseVerdict::NotFromTransformation:
      return head + "érték " + DotNumber(checked.value) + ", ilyen értéket a kísérlet nem adhat";
    default:
      break;
  }
  // With no noise there is no σ to measure the error in, so the same number is shown as a plain
  // deviation from the model and no ± bound is printed.
  if (state.NoiseSigma == 0.0) {
    return head + "érték " + DotNumber(checked.value) +
           ", eltérés a modelltől: " + ShortNumber(*j.draw) +
           " (σ = 0: csak a kerekítés térhet el)";
  }
  // ErrorBound(1.0) is the bound for a σ of 1, which matches the draw being shown in units of σ.
  return head + "érték " + DotNumber(checked.value) +
         ", a hiba σ egységben: " + ShortNumber(*j.draw) + " (legfeljebb ±" +
         ShortNumber(ErrorBound(1.0)) + ")";
}

// ", a kerekítés miatt ±0.02" when the written digits leave a visible slack.
std::string SlackText(double slack) {
  // A slack below 0.0005 is left out: 0.0004 gives an empty text, while 0.02 is printed. An
  // infinite slack passes this test and is shown as ∞ on the next line.
  if (slack < 5e-4) return "";
  return ", a kerekítés miatt ±" + (std::isfinite(slack) ? ShortNumber(slack) : "∞");
}

void PrintStatistics(const std::optional<DrawStatistics>& statistics, std::ostream& out) {
  if (!statistics) {
    out << "A hibák átlaga és szórása nem értelmezhető: a kísérletben nincs véletlen hiba, "
           "vagy nincs eset.\n";
    return;
  }
  const HonestSpread& honest = statistics->honest;
  // The expected range of the mean is symmetric round zero, so one limit is printed twice and the
  // first gets its minus sign from the text. A limit of 0.3 stands for the range from -0.3 to 0.3.
  out << "A hibák átlaga σ egységben: " << ShortNumber(statistics->mean)
      << SlackText(statistics->meanSlack) << " (várható: -" << ShortNumber(honest.meanLimit)
      << " … " << ShortNumber(honest.meanLimit) << ")\n";
  // A single case still has a mean, printed above, but no standard deviation, so the report stops
  // here instead of reading an empty sd.
  if (!statistics->sd) {
    out << "A hibák szórása egy esetből nem számítható.\n";
    return;
  }
  out << "A hibák szórása σ egységben: " << ShortNumber(*statistics->sd)
      << SlackText(statistics->sdSlack) << " (várható: " << ShortNumber(honest.sdLow) << " … "
      << ShortNumber(honest.sdHigh) << "; egy becsületes hiba szórása " << ShortNumber(DrawSpread())
      << ")\n";
}

// "Üres az eredmény 2 esetben (3., 7.); ezek nem ellenőrizhetők." when results are blank.
void PrintBlankResults(const std::vector<std::int32_t>& cases, std::ostream& out) {
  if (cases.empty()) return;
  out << "Üres az eredmény " << cases.size() << " esetben (";
  for (std::size_t i = 0; i < cases.size(); ++i) out << (i > 0 ? ", " : "") << cases[i] << '.';
  out << "); ezek nem ellenőrizhetők.\n";
}

// Prints the report and gives the status.
int Report(const ModelState& state, const CheckOutcome& outcome, std::ostream& out) {
  out << "Esetek száma: " << outcome.cases;
  if (outcome.blankCases > 0) out << " (és " << outcome.blankCases << " üres eset, kihagyva)";
  out << '\n';
  PrintBlankResults(outcome.blankResults, out);
  if (outcome.impossible.empty()) {
    out << "Lehetetlen eset: nincs\n";
  } else {
    out << "Lehetetlen esetek (" << outcome.impossible.size() << "):\n";
    for (const CheckedCase& checked : outcome.impossible) {
      out << ImpossibleLine(state, checked) << '\n';
    }
  }
  // The statistics are computed and printed even when impossible cases have already settled the
  // verdict, so the user sees both findings.
  const auto statistics = SummariseDraws(state, outcome.draws);
  PrintStatistics(statistics, out);
  // An impossible case outranks a suspicious spread: its message is the only verdict printed,
  // although both give the same exit status.
  if (!outcome.impossible.empty()) {
    out << "Eredmény: a mérések nem ebből a kísérletből valók, vagy utólag megváltoztak.\n";
    return kExitFailure;
  }
  // Without statistics, as when the experiment has no random error, the spread cannot count
  // against the file and the cases alone decide.
  if (statistics && !statistics->InRange()) {
    out << "Eredmény: minden eset lehetséges, de a hibák eloszlása gyanús (kézzel írt "
           "értékekre utalhat).\n";
    return kExitFailure;
  }
  out << "Eredmény: a mérések ebből a kísérletből származhatnak.\n";
  return 0;
}

// Both optionals stay empty when their option is absent: the built-in experiment is then used, and
// FactorColumns has to place the factors without a given column.
struct CheckRequest {
  std::optional<std::string> definitionPath;
  std::optional<int> firstColumn;
  std::string path;
};

Result<CheckRequest> ReadRequest(const OptionSet& options) {
  if (auto error = PlainCount(options, 1, "Egy adatfájl nevét kell megadni.")) return *error;
  // WholeOption answers on two levels: the outer result fails for a bad number, and the inner
  // optional is empty when the option was not given.
  const auto first = WholeOption(options, "--first-column", 1, kMaxFirstColumn);
  if (!first) return Error{first.error()};
  CheckRequest request;
  request.definitionPath = options.Value("--definition");
  if (first.value()) request.firstColumn = static_cast<int>(*first.value());
  request.path = options.plain.front();
  return request;
}

// Checks the open file, closing it on every path; returns the exit status.
int CheckFile(StaHandle file, const CheckRequest& request, const ModelState& model,
              std::ostream& out, std::ostream& err) {
  // Variables are numbered from 1, which leaves 0 free to mean that none was found.
  const std::int16_t resultVar = LastResultVariable(*datafile::FileOfHandle(file));
  if (resultVar == 0) {
    StaCloseFile(file);
    return FailCommand(err, request.path + ": Nincs EREDMENY nevű változó.", kExitBadInput);
  }
  // resultVar - 1 is how many variables stand before the result. With the result in variable 4,
  // FactorColumns is told that 3 are there and compares this with the model's factors.
  const auto columns = FactorColumns(request.firstColumn, resultVar - 1, model.FactorCount);
  if (!columns) {
    StaCloseFile(file);
    return FailCommand(err,
                       request.path + " (az utolsó EREDMENY előtti változók): " + columns.error(),
                       kExitBadInput);
  }
  const auto outcome = CheckCases(file, model, columns.value(), resultVar);
  // Closed before the outcome is looked at, so a failed read and a finished check share this one
  // call. The outcome holds its own values and texts and needs no open file.
  StaCloseFile(file);
  if (!outcome) return FailCommand(err, request.path + ": " + outcome.error(), kExitBadInput);
  out << "Ellenőrzés: " << request.path << " (" << ExperimentName(request.definitionPath) << ")\n";
  return Report(model, outcome.value(), out);
}

}  // namespace

int RunCheckCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--definition", "--first-column"}, kUsage.c_str(),
                                       out, err, options))
    return *status;
  const auto request = ReadRequest(options);
  if (!request) return FailCommand(err, request.error(), kExitBadInput);
  // The experiment is loaded before the data file is opened, so a refused definition leaves no
  // handle to close.
  const auto model = LoadExperiment(request.value().definitionPath, CommandLineDecimalSeparator());
  if (!model) return FailCommand(err, model.error(), kExitBadInput);
  const std::string& path = request.value().path;
  const StaHandle file = StaOpenFile(path.c_str());
  // Handle 0 means the open failed. The status comes from OpenFailureStatus and not from a fixed
  // code, unlike the other refusals here.
  if (file == 0) return FailCommand(err, path + ": " + StaLastError(), OpenFailureStatus());
  return CheckFile(file, request.value(), model.value(), out, err);
}

}  // namespace meresszim
