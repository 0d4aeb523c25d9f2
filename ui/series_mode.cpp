/*
 * Carries a design file from the file dialog to the finished series. Browse opens the file,
 * settles its factor columns and checks its values, and only then puts the handle into the shared
 * state; until that point each failing step closes the file itself. Start runs the series on that
 * handle, closes the file and clears the state, so that the next run needs a new load.
 */
#include "ui/series_mode.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "datafile/handle_file.h"
#include "series/design_check.h"
#include "series/failure_texts.h"
#include "series/series_run.h"
#include "ui/data_file_dialog.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/long_work.h"
#include "ui/messages.h"
#include "ui/path_label.h"
#include "ui/shape.h"

namespace meresszim {

SeriesMode::SeriesMode(Form1& form) : QObject(&form), form_(form) {
  connect(form_.Command5, &QPushButton::clicked, this, &SeriesMode::Browse);
  connect(form_.Command6, &QToolButton::clicked, this, &SeriesMode::Start);
}

Module1& SeriesMode::module1() const { return form_.module1(); }

void SeriesMode::Browse() {
  if (module1().FileIsOpen()) {
    Warn(text::kErrorTitle, text::kCloseFirst);
    return;
  }
  LoadDesignFile();
}

void SeriesMode::LoadDesignFile() {
  module1().DataFileName =
      ChooseDataFile(form_.services(), &form_, FileChoice::ExistingFile).value_or(QString());
  // A cancelled file dialog arrives here as an empty name and ends the load without a message.
  if (module1().DataFileName.isEmpty()) return;
  const StaHandle file = StaOpenFile(QFile::encodeName(module1().DataFileName).constData());
  if (file == 0) {
    Warn(text::kFileErrorTitle, LastOpenFailureText());
    return;
  }
  if (!SettleFactorColumns(file)) return;
  if (!CheckValues(file)) {
    StaCloseFile(file);
    Warn(text::kBadDataTitle, text::kDesignValuesOutOfRange);
    return;
  }
  form_.Command6->setEnabled(true);
  module1().KeepOpenFile(file, OpenDataFile::DesignFile);
  checkedFile_ = file;
  form_.Label3->SetCaption(module1().DataFileName);
  Inform(text::kFileOpenTitle, text::kDesignFileRead);
}

bool SeriesMode::SettleFactorColumns(StaHandle file) {
  const std::int16_t factors = module1().model.FactorCount;
  // A file with exactly as many variables as factors leaves no choice, so the factors start at
  // column 0 and no dialog appears.
  if (StaGetNVars(file) == factors) {
    module1().FirstFactorColumn = 0;
    return true;
  }
  Form2 dialog(file, factors, module1().FirstFactorColumn, *form_.services().prompts, &form_);
  dialog.exec();
  // The dialog reports through FirstFactorColumn, so the return value of exec is not needed.
  if (module1().FirstFactorColumn != kColumnChoiceCancelled) return true;
  StaCloseFile(file);
  return false;
}

bool SeriesMode::CheckValues(StaHandle file) {
  // The bar and the input filter last until this function returns, so they are gone before
  // LoadDesignFile shows its warning.
  LongWork work(*form_.Shape1, *form_.Shape2);
  return !CheckDesignValues(*datafile::FileOfHandle(file), module1().model,
                            module1().FirstFactorColumn, work.Reporter());
}

void SeriesMode::Start() {
  Module1& state = module1();
  // The shared state must still name the very handle that the load checked; otherwise the click
  // does nothing.
  if (checkedFile_ == 0 || state.OpenFile != OpenDataFile::DesignFile ||
      state.DataFileHandle != checkedFile_) {
    return;
  }
  SeriesOutcome outcome;
  {
    // The inner block ends the LongWork before any message appears; while it lives, it would
    // swallow the clicks that dismiss the message.
    LongWork work(*form_.Shape1, *form_.Shape2);
    outcome = RunSeries(*datafile::FileOfHandle(checkedFile_), state.model,
                        *form_.services().random, state.FirstFactorColumn, work.Reporter());
  }
  // Success and failure both pass through here: the file is closed and its handle dropped from
  // both places, so Browse is no longer refused.
  StaCloseWithoutSaving(checkedFile_);
  state.ForgetOpenFile();
  checkedFile_ = 0;
  // Stored before the failure test, so a failed run that has a last result still hands it on; a
  // run without one keeps the earlier value.
  if (outcome.lastResult) state.LastResult = *outcome.lastResult;
  form_.Label3->SetCaption(ToQString(text::kBrowsePrompt));
  form_.Command6->setEnabled(false);
  if (outcome.failure) {
    Warn(SeriesFailureTitle(*outcome.failure), SeriesFailureText(*outcome.failure));
    return;
  }
  Inform(text::kProgramTitle, text::kSeriesFinished);
}

void SeriesMode::Warn(std::string_view title, std::string_view text) {
  form_.services().prompts->ShowMessage(
      {&form_, ToQString(title), ToQString(text), PromptIcon::Warning});
}

void SeriesMode::Inform(std::string_view title, std::string_view text) {
  form_.services().prompts->ShowMessage(
      {&form_, ToQString(title), ToQString(text), PromptIcon::Information});
}

}  // namespace meresszim
