#pragma once
// The real main window for tests: started through the start-up sequence with scripted prompts,
// an error-free random source and a temporary program folder, in a chosen locale, and driven as
// a user drives it (double clicks, keys, button clicks).

#include <QLocale>
#include <QString>
#include <memory>
#include <string>

#include "model/random_source.h"
#include "tests/series/design_file.h"
#include "tests/support/scripted_prompts.h"
#include "ui/startup.h"

namespace meresszim::testing {

// What the window says while no result file is open.
inline const QString kCreateFilePrompt =
    QStringLiteral("Fájl létrehozásához kattintson a Fájl megnyitása... gombra");

// Gives 0.5 for every draw: the error of a measurement is then exactly 0.
class FixedRandom final : public RandomSource {
 public:
  void Reseed() override {}
  float NextUniform() override { return 0.5f; }
};

// Reads a definition among the test fixtures.
ExperimentLoader FixtureExperiment(const std::string& fixture);

class WindowDriver {
 public:
  // Starts the window in `locale`; the test fails when the definition is refused.
  explicit WindowDriver(const std::string& fixture = "definition_sigma0.txt",
                        QLocale locale = QLocale(QLocale::Hungarian, QLocale::Hungary));
  ~WindowDriver();
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  Form1& form() { return program_->form1; }
  Module1& module1() { return program_->module1; }
  ScriptedPrompts& prompts() { return prompts_; }
  const TempFolder& folder() const { return folder_; }
  std::filesystem::path DataFolder() const { return folder_ / "Adatok"; }

  // Double-clicks cell (row, column) of the factor grid as a mouse does; row 1..n, column 0..3.
  void DoubleClickCell(int row, int column);
  void ClickCell(int row, int column);
  // Opens the editor on the value cell of `factor`, replaces its text and presses Enter.
  void EnterValue(int factor, const QString& text);
  void TypeInEditor(const QString& text);
  void PressInEditor(Qt::Key key);
  QString Cell(int row, int column);
  QString LastMessageText() const;

  // "Számol", and Command3 with a file chosen in the dialog.
  void Measure();
  void CreateResultFile(const std::filesystem::path& path);

 private:
  QPoint CellCentreInWindow(int row, int column);

  TempFolder folder_;
  ScriptedPrompts prompts_;
  FixedRandom random_;
  std::unique_ptr<Program> program_;
};

}  // namespace meresszim::testing
