#pragma once
// Series mode in the main window: "Tallózás..." loads and checks a design file, "Start" runs the
// series on it. Attaches to the window's series frame and works on the shared state.
//
// The design file stays open from a successful load until the run closes it; every load that
// ends without success leaves no file open. "Start" runs only on the file that the load checked.
// The run measures each case with its own copy of the factor values, so FactorValue and the
// factor grid still agree after it: "Számol" goes on with the values the grid shows.

#include <QObject>

#include <string_view>

#include "datafile/sta.h"

namespace meresszim {

class Form1;
struct Module1;

class SeriesMode final : public QObject {
 public:
  // Connects Command5 and Command6 of the window; owned by the window.
  explicit SeriesMode(Form1& form);

  // The click of "Tallózás...": refuses while a data file is open, else loads a design file.
  void Browse();
  void LoadDesignFile();
  // The click of "Start".
  void Start();

 private:
  // Settles the factor columns, through the column dialog when the file does not hold exactly
  // the factors. False when the user cancelled; the file is then closed.
  bool SettleFactorColumns(StaHandle file);
  // Checks every factor value with the progress bar running; true when all passed.
  bool CheckValues(StaHandle file);
  void Warn(std::string_view title, std::string_view text);
  void Inform(std::string_view title, std::string_view text);
  Module1& module1() const;

  Form1& form_;
  StaHandle checkedFile_ = 0;  // the design file that the last successful load checked
};

}  // namespace meresszim
