/*
 * Simulates one measurement per click, shows the number and logs it while a result file is open,
 * and also creates and finishes that file. The state shared by these steps lives in Module1:
 * OpenFile decides both whether Measure logs and what Command3 does, and DataFileHandle leads to
 * the file. CreateResultFile hands both over through KeepOpenFile as its last step; FinishFile,
 * shared by the button and the program's exit, gives them up.
 */
#include "ui/single_measurement.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "datafile/handle_file.h"
#include "model/number_text.h"
#include "model/simulation.h"
#include "series/failure_texts.h"
#include "series/result_file.h"
#include "ui/data_file_dialog.h"
#include "ui/form1.h"
#include "ui/messages.h"

namespace meresszim {
namespace {

void Warn(Form1& form, std::string_view title, std::string_view text) {
  form.services().prompts->ShowMessage(
      {&form, ToQString(title), ToQString(text), PromptIcon::Warning, PromptButtons::Ok});
}

// Finishes the open data file and lets its handle go: a result file loses its blank last case, a
// design file is only closed. The library's reason when that failed.
std::optional<std::string> FinishFile(Module1& module1) {
  const StaHandle handle = module1.DataFileHandle;
  std::optional<std::string> failed;
  if (module1.OpenFile == OpenDataFile::ResultFile) {
    if (const datafile::MaybeFailure finished = FinishResultFile(*datafile::FileOfHandle(handle))) {
      failed = finished->message;
    }
    // The handle is released whether or not FinishResultFile succeeded.
    StaCloseWithoutSaving(handle);
  } else if (StaCloseFile(handle) != 0) {
    failed = StaLastError();
  }
  // Reached after a failure too, so a failed close is reported once and not tried again.
  module1.ForgetOpenFile();
  return failed;
}

bool ConfirmOverwrite(Form1& form) {
  const PromptAnswer answer = form.services().prompts->ShowMessage(
      {&form, ToQString(text::kFileOpenTitle), ToQString(text::kOverwriteQuestion),
       PromptIcon::Question, PromptButtons::YesNo});
  // Any answer but Yes leaves the existing file alone.
  return answer == PromptAnswer::Yes;
}

}  // namespace

// As a child of the form, this object is deleted by Qt together with the window. Command1 and
// Command3 must already exist here, or the connections are not made.
SingleMeasurement::SingleMeasurement(Form1& form) : QObject(&form), form_(form) {
  connect(form.Command1, &QToolButton::clicked, this, &SingleMeasurement::Measure);
  connect(form.Command3, &QPushButton::clicked, this, &SingleMeasurement::Command3Click);
}

void SingleMeasurement::Measure() {
  Module1& module1 = form_.module1();
  const Result<double> measurement = SimulateMeasurement(module1.model, *form_.services().random);
  if (!measurement) {
    // Without a result the old number leaves the window, nothing is logged and LastResult keeps
    // its previous value.
    form_.Text4->clear();
    Warn(form_, text::kBadDataTitle, text::kNotComputable);
    return;
  }
  module1.LastResult = measurement.value();
  form_.Text4->setText(
      QString::fromStdString(NumberText(module1.LastResult, module1.DecimalSeparator)));
  if (module1.OpenFile != OpenDataFile::ResultFile) return;
  datafile::DataFile& file = *datafile::FileOfHandle(module1.DataFileHandle);
  // The log gets the number itself, not the text in Text4. After a failure the result stays on
  // screen and OpenFile is unchanged, so the next click tries to log again.
  if (const datafile::MaybeFailure failed =
          LogToResultFile(file, module1.model, module1.LastResult)) {
    Warn(form_, text::kFileErrorTitle, text::SaveFailureText(failed->message));
  }
}

void SingleMeasurement::Command3Click() {
  switch (form_.module1().OpenFile) {
    case OpenDataFile::None:
      CreateResultFile();
      break;
    case OpenDataFile::ResultFile:
      CloseResultFile();
      break;
    case OpenDataFile::DesignFile:
      Warn(form_, text::kErrorTitle, text::kCloseFirst);
      break;
  }
}

void SingleMeasurement::CreateResultFile() {
  Module1& module1 = form_.module1();
  // A dialog that yields no choice becomes an empty name, which ends the method before anything is
  // created.
  module1.DataFileName =
      ChooseDataFile(form_.services(), &form_, FileChoice::MayCreate).value_or(QString());
  if (module1.DataFileName.isEmpty()) return;
  if (QFileInfo::exists(module1.DataFileName) && !ConfirmOverwrite(form_)) {
    module1.DataFileName.clear();
    return;
  }
  const std::int16_t n = module1.model.FactorCount;
  // A new .csv result file opens in the user's spreadsheet as it is: a decimal comma goes with ';'.
  StaSetNewCsvDialect(StaSettingsCsvDialect(module1.DecimalSeparator));
  const StaHandle file = StaCreateFile(ResultFileVariables(n), kNewResultFileCases,
                                       QFile::encodeName(module1.DataFileName).constData());
  // Handle 0 means failure; caption, status line and OpenFile are still untouched, so Command3
  // goes on offering to create a file.
  if (file == 0) {
    Warn(form_, text::kFileErrorTitle, LastOpenFailureText());
    return;
  }
  NameResultVariables(*datafile::FileOfHandle(file), n);
  form_.Command3->setText(ToQString(text::kCloseResultFileCaption));
  form_.SetStatusLine(module1.DataFileName);
  form_.Command1->setEnabled(true);
  module1.KeepOpenFile(file, OpenDataFile::ResultFile);
}

void SingleMeasurement::CloseResultFile() {
  Module1& module1 = form_.module1();
  const std::optional<std::string> failed = FinishFile(module1);
  // The caption and prompt return to the no-file state even after a failure, because FinishFile
  // has let the file go either way.
  form_.Command3->setText(ToQString(text::kOpenResultFileCaption));
  form_.SetStatusLine(ToQString(text::kCreateFilePrompt));
  if (failed) Warn(form_, text::kFileErrorTitle, text::CloseFailureText(*failed));
}

void FinishDataFileAtExit(Form1& form) {
  Module1& module1 = form.module1();
  // FinishFile tests only for ResultFile and would treat "nothing open" as a design file to close,
  // so this check must come first.
  if (!module1.FileIsOpen()) return;
  if (const std::optional<std::string> failed = FinishFile(module1)) {
    Warn(form, text::kFileErrorTitle, text::CloseFailureText(*failed));
  }
}

}  // namespace meresszim
