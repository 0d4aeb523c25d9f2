#pragma once
// Single-measurement mode: "Számol" (Command1) simulates one measurement, shows it and logs it
// into the result file when one is open; Command3 creates the result file or, while one is open,
// closes it. A design file open for the series mode is never written, trimmed or closed here.

#include <QObject>

namespace meresszim {

class Form1;

class SingleMeasurement final : public QObject {
 public:
  explicit SingleMeasurement(Form1& form);  // owned by the window

 private:
  void Measure();
  void Command3Click();
  void CreateResultFile();
  void CloseResultFile();

  Form1& form_;
};

// The exit's part of the data file: a result file loses its blank last case and is closed; a
// design file is closed unchanged. A failure is shown; the program ends in any case.
void FinishDataFileAtExit(Form1& form);

}  // namespace meresszim
