/*
 * Starts an offscreen QGuiApplication while a message handler holds back Qt's lesser notes. The
 * handlers sit in file-wide variables, so only one QuietQtStart may live at a time.
 */
#include "plot/gui_application.h"

#include <QGuiApplication>

namespace meresszim {
namespace {

QtMessageHandler startUpHandler = nullptr;
QuietQtStart::FatalHandler fatalHandler = nullptr;

void QuietStartUp(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && fatalHandler != nullptr) fatalHandler();
  if (type == QtCriticalMsg || type == QtFatalMsg) startUpHandler(type, context, message);
}

}  // namespace

QuietQtStart::QuietQtStart(FatalHandler onFatal) {
  fatalHandler = onFatal;
  startUpHandler = qInstallMessageHandler(QuietStartUp);
}

QuietQtStart::~QuietQtStart() {
  qInstallMessageHandler(startUpHandler);
  fatalHandler = nullptr;
}

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  // Must be set before the application is constructed, which is when Qt picks its platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps using argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "meresszim";
  static char* argv[] = {name, nullptr};
  const QuietQtStart quiet;
  static QGuiApplication application(argc, argv);
}

}  // namespace meresszim
