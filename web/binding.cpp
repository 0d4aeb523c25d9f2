// The engine's face for JavaScript: the page calls these and shows what they answer. Files live
// in Emscripten's in-memory file system, so the data-file library works on them unchanged; the
// page moves their bytes in and out. Every answer is a plain object: ok, and when not ok, the
// title and text of the message the window would show.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "datafile/sta.h"
#include "model/definition.h"
#include "model/factor_value.h"
#include "model/number_text.h"
#include "model/random_source.h"
#include "model/simulation.h"
#include "series/design_check.h"
#include "series/failure_texts.h"
#include "series/result_file.h"
#include "series/series_run.h"
#include "text/messages.h"

namespace meresszim {
namespace {

using datafile::DataFile;
using datafile::MaybeFailure;
using datafile::Outcome;
using emscripten::val;
using text::kBadDataTitle;
using text::kFileErrorTitle;

val Answer(bool ok) {
  val answer = val::object();
  answer.set("ok", ok);
  return answer;
}

val Refusal(std::string_view title, std::string_view text) {
  val answer = Answer(false);
  answer.set("title", std::string(title));
  answer.set("text", std::string(text));
  return answer;
}

val DefinitionRefusal(const std::string& reason) {
  return Refusal(text::kBadDefinitionTitle, text::BadDefinitionReason(reason));
}

val OpenRefusal(const datafile::Failure& failure) {
  return Refusal(kFileErrorTitle, OpenFailureText(failure.kind, failure.message));
}

// The random source re-seeds from the clock before every draw, and in the browser each clock
// read is a call out of WebAssembly into JavaScript, dearer than the measurement itself. The
// clock is therefore read once, and each re-seed gets that reading moved on by one: the readings
// still differ from one re-seed to the next and from one visit to the next.
ClockReading CheapClock() {
  return [start = SteadyClock()(), count = std::uint64_t{0}]() mutable { return start + ++count; };
}

// The catalogue's texts that the page writes itself, by the names its scripts read them by.
val Texts() {
  constexpr std::pair<const char*, std::string_view> kTexts[] = {
      {"programTitle", text::kProgramTitle},
      {"openResultFileCaption", text::kOpenResultFileCaption},
      {"closeResultFileCaption", text::kCloseResultFileCaption},
      {"createFilePrompt", text::kCreateFilePrompt},
      {"browsePrompt", text::kBrowsePrompt},
      {"fileErrorTitle", text::kFileErrorTitle},
      {"errorTitle", text::kErrorTitle},
      {"fileOpenTitle", text::kFileOpenTitle},
      {"badDefinitionTitle", text::kBadDefinitionTitle},
      {"selectionErrorTitle", text::kSelectionErrorTitle},
      {"closeFirst", text::kCloseFirst},
      {"designFileRead", text::kDesignFileRead},
      {"seriesFinished", text::kSeriesFinished},
      {"columnsNotConsecutive", text::kColumnsNotConsecutive},
  };
  val texts = val::object();
  for (const auto& [name, value] : kTexts) texts.set(name, std::string(value));
  texts.set("seriesHelp", text::WebSeriesHelpText());
  return texts;
}

class WebSession {
 public:
  // The experiment of the definition text; the page's decimal separator is "," or ".".
  val Load(const std::string& definitionText, const std::string& separator) {
    separator_ = separator == "," ? ',' : '.';
    const Result<Definition> definition = ParseDefinition(definitionText);
    if (!definition) return DefinitionRefusal(definition.error());
    Result<ModelState> state = LoadModelState(definition.value(), separator_);
    if (!state) return DefinitionRefusal(state.error());
    CloseOpenFiles();
    model_ = std::move(state.value());
    return Answer(true);
  }

  static std::string BuiltInDefinition() { return std::string(BuiltInDefinitionText()); }

  // The window's boxes for a failure that the page meets outside the engine, in the browser's
  // storage or in the file the user chose: a failed save, a failed close, or the page's own
  // headline, each over the reason.
  static val SaveFailure(const std::string& reason) {
    return Refusal(kFileErrorTitle, text::SaveFailureText(reason));
  }
  static val CloseFailure(const std::string& reason) {
    return Refusal(kFileErrorTitle, text::CloseFailureText(reason));
  }
  static val FileFailure(const std::string& headline, const std::string& reason) {
    return Refusal(kFileErrorTitle, text::WithReason(headline, reason));
  }

  bool SeriesOffered() const { return model_ && model_->SeriesModeEnabled; }

  // The grid's rows: name, minimum, maximum and value as the window writes them.
  val Factors() const {
    val rows = val::array();
    if (!model_) return rows;
    for (std::int16_t i = 0; i < model_->FactorCount; ++i) {
      val row = val::object();
      row.set("name", "x" + std::to_string(i + 1));
      row.set("min", Text(model_->FactorMin[Index(i)]));
      row.set("max", Text(model_->FactorMax[Index(i)]));
      row.set("value", Text(model_->FactorValue[Index(i)]));
      row.set("number", model_->FactorValue[Index(i)]);  // exact, for the class server
      rows.call<void>("push", row);
    }
    return rows;
  }

  // Takes the typed text of factor i (0-based) as the grid's editor takes it.
  val SetValue(int i, const std::string& typed) {
    const std::size_t k = static_cast<std::size_t>(i);
    const std::optional<double> value =
        AcceptedFactorValue(typed, model_->FactorMin[k], model_->FactorMax[k], separator_);
    if (!value) return Refusal(kBadDataTitle, text::kOutOfRange);
    model_->FactorValue[k] = *value;
    val answer = Answer(true);
    answer.set("text", Text(*value));
    return answer;
  }

  // "Számol": one measurement, logged into the open result file.
  val Measure() {
    const Result<double> measurement = SimulateMeasurement(*model_, random_);
    if (!measurement) return Refusal(kBadDataTitle, text::kNotComputable);
    return Logged(measurement.value());
  }

  // A measurement of the current values, made here or by the class server, shown and logged.
  val Logged(double measurement) {
    val answer = Answer(true);
    answer.set("text", Text(measurement));
    if (!result_) return answer;
    if (const MaybeFailure failed = LogToResultFile(*result_, *model_, measurement)) {
      answer.set("title", std::string(kFileErrorTitle));
      answer.set("saveFailure", text::SaveFailureText(failed->message));
    }
    return answer;
  }

  // A new result file at path; a .csv in the page's dialect (a decimal comma goes with ';').
  val CreateResultFile(const std::string& path) {
    StaSetNewCsvDialect({separator_ == ',' ? ';' : ',', separator_});
    Outcome<DataFile> file =
        DataFile::Create(path, ResultFileVariables(model_->FactorCount), kNewResultFileCases);
    if (!file.ok()) return OpenRefusal(file.failure());
    NameResultVariables(file.value(), model_->FactorCount);
    result_.emplace(std::move(file.value()));
    return Answer(true);
  }

  // A result file kept by the browser, opened again to log on after a reload.
  val ReopenResultFile(const std::string& path) {
    Outcome<DataFile> file = DataFile::Open(path);
    if (!file.ok()) return OpenRefusal(file.failure());
    if (const MaybeFailure failed = ResumeResultFile(file.value())) return OpenRefusal(*failed);
    result_.emplace(std::move(file.value()));
    return Answer(true);
  }

  // "Fájl bezárása": the blank last case deleted and the file closed.
  val CloseResultFile() {
    if (!result_) return Answer(true);
    const MaybeFailure failed = FinishResultFile(*result_);
    result_.reset();
    if (failed) return Refusal(kFileErrorTitle, text::CloseFailureText(failed->message));
    return Answer(true);
  }

  // Opens a design file; names lists its variables for the column choice, needed when the file
  // does not hold exactly the factors.
  val OpenDesignFile(const std::string& path) {
    CloseDesignFile();
    Outcome<DataFile> file = DataFile::Open(path);
    if (!file.ok()) return OpenRefusal(file.failure());
    design_.emplace(std::move(file.value()));
    val answer = Answer(true);
    val names = val::array();
    const std::int32_t vars = design_->table().vars();
    for (std::int32_t k = 1; k <= vars; ++k) names.call<void>("push", design_->table().Name(k));
    answer.set("names", names);
    answer.set("needsColumns", vars != model_->FactorCount);
    answer.set("factorCount", model_->FactorCount);
    answer.set("columnCountMismatch", text::ColumnCountMismatchText(model_->FactorCount));
    return answer;
  }

  // Checks the open design file's factor values from the 0-based first factor column; a file
  // that fails is closed.
  val CheckDesignFile(int firstColumn) {
    firstColumn_ = static_cast<std::int16_t>(firstColumn);
    if (const auto bad = CheckDesignValues(*design_, *model_, firstColumn_)) {
      CloseDesignFile();
      return Refusal(kBadDataTitle, text::WithReason(text::kDesignValuesOutOfRange,
                                                     DescribeBadValue(*bad, separator_)));
    }
    return Answer(true);
  }

  // A series under way is dropped with it, for it works on the file. Nothing is written: a
  // design file changes only by the series run, which commits its results itself.
  void CloseDesignFile() {
    series_.reset();
    design_.reset();
  }

  // "Start": the series on the checked design file, measured a number of cases at a time so
  // that the page can show its progress between steps; answers the number of cases.
  int StartSeries() {
    series_.emplace(*design_, *model_, firstColumn_);
    return series_->CaseCount();
  }

  // Measures up to count further cases; answers the number measured so far, -1 once the
  // measuring is over (every case, or one that gave no measurement).
  int MeasureCases(int count) {
    for (int i = 0; i < count; ++i) {
      if (!series_->MeasureNextCase(random_)) return -1;
    }
    return series_->CasesMeasured();
  }

  // The results written into the design file, which is let go.
  val FinishSeries() {
    const SeriesOutcome outcome = series_->Finish();
    CloseDesignFile();
    if (outcome.failure) return SeriesRefusal(*outcome.failure);
    return Finished(outcome.cases);
  }

  // The checked design file's cases as cases: one array of factor values each, as the series
  // run reads them, for the class server to measure. A file that a run would refuse (its
  // "EREDMENY" holds values) is refused here, before anything is measured, and let go.
  val DesignCases() {
    const ResultPlace place = ResultPlaceFor(*design_);
    if (place.failure) {
      CloseDesignFile();
      return SeriesRefusal(*place.failure);
    }
    ModelState values = *model_;
    val cases = val::array();
    for (std::int32_t k = 1; k <= design_->table().cases(); ++k) {
      if (!ReadFactorValues(*design_, k, firstColumn_, values)) {
        CloseDesignFile();
        return Refusal(kBadDataTitle, kNoFactorVariable);
      }
      cases.call<void>("push", val::array(values.FactorValue));
    }
    val answer = Answer(true);
    answer.set("cases", cases);
    return answer;
  }

  // The class server's results of DesignCases(), in order, written into the design file as a
  // series run writes its own; the file is let go.
  val SaveSeriesResults(const val& results) {
    const auto values = emscripten::vecFromJSArray<double>(results);
    const ResultPlace place = ResultPlaceFor(*design_);
    std::optional<SeriesFailure> failure =
        place.failure ? place.failure : SaveResults(*design_, values, place.var);
    CloseDesignFile();
    if (failure) return SeriesRefusal(*failure);
    return Finished(static_cast<std::int32_t>(values.size()));
  }

 private:
  static std::size_t Index(std::int16_t i) { return static_cast<std::size_t>(i); }
  static val SeriesRefusal(const SeriesFailure& failure) {
    return Refusal(SeriesFailureTitle(failure), SeriesFailureText(failure));
  }
  static val Finished(std::int32_t cases) {
    val answer = Answer(true);
    answer.set("cases", cases);
    return answer;
  }
  std::string Text(double value) const { return NumberText(value, separator_); }

  void CloseOpenFiles() {
    if (result_) static_cast<void>(FinishResultFile(*result_));  // a new experiment starts anyway
    result_.reset();
    CloseDesignFile();
  }

  std::optional<ModelState> model_;
  char separator_ = '.';
  ClockSeededRandom random_{CheapClock()};
  std::optional<DataFile> result_;
  std::optional<DataFile> design_;
  std::int16_t firstColumn_ = 0;
  std::optional<SeriesMeasuring> series_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(meresszim) {
  emscripten::class_<WebSession>("WebSession")
      .constructor<>()
      .class_function("builtInDefinition", &WebSession::BuiltInDefinition)
      .class_function("texts", &Texts)
      .class_function("saveFailure", &WebSession::SaveFailure)
      .class_function("closeFailure", &WebSession::CloseFailure)
      .class_function("fileFailure", &WebSession::FileFailure)
      .function("load", &WebSession::Load)
      .function("seriesOffered", &WebSession::SeriesOffered)
      .function("factors", &WebSession::Factors)
      .function("setValue", &WebSession::SetValue)
      .function("measure", &WebSession::Measure)
      .function("logged", &WebSession::Logged)
      .function("createResultFile", &WebSession::CreateResultFile)
      .function("reopenResultFile", &WebSession::ReopenResultFile)
      .function("closeResultFile", &WebSession::CloseResultFile)
      .function("openDesignFile", &WebSession::OpenDesignFile)
      .function("checkDesignFile", &WebSession::CheckDesignFile)
      .function("closeDesignFile", &WebSession::CloseDesignFile)
      .function("startSeries", &WebSession::StartSeries)
      .function("measureCases", &WebSession::MeasureCases)
      .function("finishSeries", &WebSession::FinishSeries)
      .function("designCases", &WebSession::DesignCases)
      .function("saveSeriesResults", &WebSession::SaveSeriesResults);
}

}  // namespace meresszim
