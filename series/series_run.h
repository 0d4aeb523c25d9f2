#pragma once
// The series run on a design file whose factor values passed the check: one measurement per
// case, written into a new variable "EREDMENY" after the last variable, then committed; a
// second run adds a second one and leaves the first as it was. In a format whose variables may
// not share a name (.sav, .dta), a file that has an "EREDMENY" already gets its results there
// when the variable is empty (a template's column), and is refused when it holds values, which a
// run never writes over. Free of widgets, so that the window, the command line and the page run
// alike.
//
// The run works on the DataFile itself, failures as values; the window and the page lend the file
// behind their handle (datafile/handle_file.h). Whatever the run answers, its caller then lets
// the file go without writing (StaCloseWithoutSaving, or the DataFile's end): a run that
// succeeded has committed everything, and one that failed leaves the file as it was on disk.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "model/model_state.h"
#include "model/random_source.h"
#include "series/design_check.h"

namespace meresszim {

// The variable that holds the measurements: the last one of a result file, and the one a series
// run adds to a design file.
inline constexpr char kResultVariable[] = "EREDMENY";

// The number of the open data file's last variable named "EREDMENY", or 0 when it has none.
std::int16_t LastResultVariable(const datafile::DataFile& file);

struct SeriesFailure {
  // NoResult: a case gave no measurement; NotSaved: the results could not be written;
  // ResultsPresent: the file's "EREDMENY" holds values. Nothing was written in any case.
  enum class Kind { NoResult, NotSaved, ResultsPresent };
  Kind kind;
  std::string headline;                 // what went wrong and what became of the file, in Hungarian
  std::string reason;                   // why, as the model or the data-file library words it
  StaFailure cause = StaFailure::None;  // NotSaved: the kind of the library's failure

  std::string OneLine() const { return headline + " " + reason; }
};

struct SeriesOutcome {
  std::int32_t cases = 0;            // cases measured and written
  std::optional<double> lastResult;  // the last case's measurement, when there was a case
  std::optional<SeriesFailure> failure;
};

// Reads case caseNo's factor values into model.FactorValue, variable firstFactorColumn + j into
// factor j, as the series run reads them; false when a cell is not in the file. A blank cell
// gives StaMissingValue(). kNoFactorVariable says why it failed.
inline constexpr char kNoFactorVariable[] = "A faktorok egyik változója nincs a fájlban.";
bool ReadFactorValues(const datafile::DataFile& file, std::int32_t caseNo,
                      std::int16_t firstFactorColumn, ModelState& model);

// Where a run's results go: var 0 for a new last "EREDMENY", beside any the file has; in a format
// whose variables may not share a name (.sav, .dta), the file's own "EREDMENY" when it is empty,
// and a ResultsPresent failure when it holds values.
struct ResultPlace {
  std::int16_t var = 0;
  std::optional<SeriesFailure> failure;
};
ResultPlace ResultPlaceFor(const datafile::DataFile& file);

// The measuring half of a series run, one case at a time, so that a caller that must not block
// (the page in a browser) can show progress between cases. Every case is measured before the file
// is changed; Finish(), once MeasureNextCase() has answered false, writes and commits the results
// as RunSeries does. The file is lent: it outlives the run.
class SeriesMeasuring {
 public:
  SeriesMeasuring(datafile::DataFile& file, const ModelState& model,
                  std::int16_t firstFactorColumn);
  // Measures the next case; false once every case is measured or a case gave no measurement.
  bool MeasureNextCase(RandomSource& random);
  std::int32_t CasesMeasured() const { return static_cast<std::int32_t>(results_.size()); }
  std::int32_t CaseCount() const { return cases_; }
  SeriesOutcome Finish();

 private:
  datafile::DataFile& file_;
  ModelState model_;  // a copy: each case's factor values go into it
  std::int16_t firstFactorColumn_;
  std::int32_t cases_;
  std::int16_t resultVar_ = 0;  // the empty "EREDMENY" to fill (.sav, .dta); 0: a new last one
  std::vector<double> results_;
  std::optional<SeriesFailure> failure_;
};

// Runs the series on the open design file whose factor j (1..n) is variable
// firstFactorColumn + j. Each case's factor values go into a copy of model's FactorValue, so the
// caller's model keeps its own values. Every case is measured before the file is changed: when a
// case gives no measurement, nothing is written; a .sav or .dta file whose "EREDMENY" holds
// values is refused before any case is measured. Reports progress after each case measured.
// The library puts the whole change on disk at the commit, or nothing of it, and a failed commit
// is reported as NotSaved.
SeriesOutcome RunSeries(datafile::DataFile& file, const ModelState& model, RandomSource& random,
                        std::int16_t firstFactorColumn, const ProgressReport& progress = {});

// The writing half of the run: results[k - 1] into case k of variable resultVar, or of a new
// last variable "EREDMENY" when resultVar is 0; then the file is committed. When any step fails,
// the file on disk stays as it was (NotSaved), and the changes in memory are for the caller to
// drop.
std::optional<SeriesFailure> SaveResults(datafile::DataFile& file,
                                         const std::vector<double>& results,
                                         std::int16_t resultVar);

}  // namespace meresszim
