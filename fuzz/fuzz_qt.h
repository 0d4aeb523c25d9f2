#pragma once
// The help readers decode HTML through Qt's text document, which wants a GUI application object:
// one on the offscreen platform, made once before the first input.

#include <QGuiApplication>

namespace meresszim::fuzz {

inline void StartQtWithoutDisplay() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication application(argc, argv);
}

}  // namespace meresszim::fuzz
