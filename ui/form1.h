#pragma once
// The main window: every control at its designed place and size, carrying its designer name as
// member name and object name, so that the behaviour classes and the tests find it. The window
// only lays itself out; what the controls do lives in classes of their own that attach to it
// (the cell editor, the single measurement with its result file, the series mode).

#include <QWidget>

#include "ui/module1.h"
#include "ui/window_services.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace meresszim {

class PathLabel;

class Shape;

class Form1 final : public QWidget {
 public:
  // Creates the controls and runs the load handler: detects DecimalSeparator into module1,
  // fills the series frame's texts, stacks the two frames and narrows the window to one frame.
  // Then attaches the behaviour of the controls. Not shown yet.
  Form1(Module1& module1, WindowServices services);
  ~Form1() override;

  // The font the window's texts are sized for.
  static QFont DesignFont();

  Module1& module1() const { return module1_; }
  const WindowServices& services() const { return services_; }

  // Hides the option buttons and the series frame: the window stays in single-measurement mode.
  void HideSeriesMode();
  // Sets the status line; its tool tip follows, so that a long path can be read in full.
  void SetStatusLine(const QString& caption);
  // The exit path shared by "Kilép" and the close box: finishes an open data file and ends the
  // program.
  void Exit();

  // On the window.
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  QGroupBox* Frame1 = nullptr;      // series mode
  QGroupBox* Frame4 = nullptr;      // single measurement
  QPushButton* Command4 = nullptr;  // "Súgó"
  QPushButton* Command2 = nullptr;  // "Kilép"
  QLineEdit* Text1 = nullptr;       // hidden; the decimal-separator detection

  // In Frame4.
  QLabel* Label5 = nullptr;
  QTableWidget* MSFlexGrid1 = nullptr;
  QLineEdit* Edit = nullptr;  // the cell editor
  QGroupBox* Frame2 = nullptr;
  QLabel* Label4 = nullptr;         // in Frame2
  QLineEdit* Text4 = nullptr;       // the result box
  QToolButton* Command1 = nullptr;  // "Számol"
  QPushButton* Command3 = nullptr;  // "Fájl megnyitása..." / "Fájl bezárása"
  PathLabel* Label1 = nullptr;      // the status line

  // In Frame1.
  QLabel* Label2 = nullptr;
  PathLabel* Label3 = nullptr;      // the design file's path, or the prompt to browse for one
  QPushButton* Command5 = nullptr;  // "Tallózás..."
  QToolButton* Command6 = nullptr;  // "Start"
  Shape* Shape1 = nullptr;          // progress track
  Shape* Shape2 = nullptr;          // progress bar

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateWindowControls();
  void CreateSingleMeasurementControls();
  void CreateSeriesControls();
  void SetTabOrder();
  void Load();
  void AttachBehaviour();

  Module1& module1_;
  WindowServices services_;
  bool exiting_ = false;
};

}  // namespace meresszim
