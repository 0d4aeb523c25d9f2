#include "ui/single_measurement.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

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

bool ConfirmOverwrite(Form1& form) {
  const PromptAnswer answer = form.services().prompts->ShowMessage(
      {&form, ToQString(text::kFileOpenTitle), ToQString(text::kOverwriteQuestion),
       PromptIcon::Question, PromptButtons::YesNo});
  return answer == PromptAnswer::Yes;
}

}  // namespace

SingleMeasurement::SingleMeasurement(Form1& form) : QObject(&form), form_(form) {
  connect(form.Command1, &QToolButton::clicked, this, &SingleMeasurement::Measure);
  connect(form.Command3, &QPushButton::clicked, this, &SingleMeasurement::Command3Click);
}

void SingleMeasurement::Measure() {
  Module1& module1 = form_.module1();
  const Result<double> measurement = SimulateMeasurement(module1.model, *form_.services().random);
  if (!measurement) {
    form_.Text4->clear();
    Warn(form_, text::kBadDataTitle, text::kNotComputable);
    return;
  }
  module1.LastResult = measurement.value();
  form_.Text4->setText(
      QString::fromStdString(NumberText(module1.LastResult, module1.DecimalSeparator)));
  if (module1.OpenFile != OpenDataFile::ResultFile) return;
  if (!LogToResultFile(module1.DataFileHandle, module1.model, module1.LastResult)) {
    Warn(form_, text::kFileErrorTitle, LastSaveFailureText());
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
  if (file == 0) {
    Warn(form_, text::kFileErrorTitle, LastOpenFailureText());
    return;
  }
  if (!NameResultVariables(file, n)) {
    const std::string reason = LastOpenFailureText();
    StaCloseFile(file);
    Warn(form_, text::kFileErrorTitle, reason);
    return;
  }
  form_.Command3->setText(ToQString(text::kCloseResultFileCaption));
  form_.SetStatusLine(module1.DataFileName);
  form_.Command1->setEnabled(true);
  module1.KeepOpenFile(file, OpenDataFile::ResultFile);
}

void SingleMeasurement::CloseResultFile() {
  Module1& module1 = form_.module1();
  const bool finished = FinishResultFile(module1.DataFileHandle);
  module1.ForgetOpenFile();
  form_.Command3->setText(ToQString(text::kOpenResultFileCaption));
  form_.SetStatusLine(ToQString(text::kCreateFilePrompt));
  if (!finished) Warn(form_, text::kFileErrorTitle, LastCloseFailureText());
}

void FinishDataFileAtExit(Form1& form) {
  Module1& module1 = form.module1();
  bool finished = true;
  switch (module1.OpenFile) {
    case OpenDataFile::None:
      return;
    case OpenDataFile::ResultFile:
      finished = FinishResultFile(module1.DataFileHandle);
      break;
    case OpenDataFile::DesignFile:
      finished = StaCloseFile(module1.DataFileHandle) == 0;
      break;
  }
  module1.ForgetOpenFile();
  if (!finished) Warn(form, text::kFileErrorTitle, LastCloseFailureText());
}

}  // namespace meresszim
