#include "app/window_start.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "app/cli_experiment.h"
#include "app/command_line.h"
#include "help/prompts.h"
#include "help/qt_texts.h"
#include "model/random_source.h"
#include "plot/gui_application.h"
#include "ui/first_paint.h"
#include "ui/startup.h"

namespace meresszim {
namespace {

// Qt's start found no display to open the window on: one line instead of Qt's English and its
// abort. Nothing of the program has run yet that needs an orderly end.
[[noreturn]] void ExitWithoutDisplay() {
  FailCommand(std::cerr,
              "Az ablak nem nyitható meg: nem érhető el kijelző (DISPLAY, WAYLAND_DISPLAY). A "
              "parancsok ablak nélkül is futnak: meresszim --help",
              kExitFailure);
  std::_Exit(kExitFailure);
}

}  // namespace

int RunWindow(int& argc, char** argv, const Arguments& args) {
  const Result<WindowArguments> window = ReadWindowArguments(args);
  if (!window) return FailCommand(std::cerr, window.error(), kExitBadInput);
  const std::optional<std::string>& path = window.value().definitionPath;

  std::optional<QApplication> started;
  {
    const QuietQtStart quiet(ExitWithoutDisplay);
    started.emplace(argc, argv);
  }
  QApplication& application = *started;
  InstallHungarianQtTexts(application);
  // Desktops find the menu entry, and so the icon, of the running window by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(MERESSZIM_APP_ID));
  QApplication::setFont(Form1::DesignFont());  // the message boxes speak as the window does
  DialogPrompts prompts;
  ClockSeededRandom random;
  const WindowServices services{&prompts, &random, QCoreApplication::applicationDirPath()};
  auto program = Main([&path] { return ReadExperimentDefinition(path); }, services);
  if (!program) return kExitBadInput;
  ExitAfterFirstPaintWhenAsked(program.value()->form1);
  return QApplication::exec();
}

}  // namespace meresszim
