// The yardstick of the window's start-up: a bare Qt Widgets program that shows one label and
// ends after its first paint, as meresszim does with MERESSZIM_EXIT_AFTER_SHOW set.

#include <QApplication>
#include <QLabel>

#include "ui/first_paint.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("Mérések szimulációja"));
  meresszim::ExitAfterFirstPaint(label);
  label.show();
  return QApplication::exec();
}
