#include "plot/gui_application.h"

#include <QGuiApplication>

namespace meresszim {
namespace {

QtMessageHandler startUpHandler = nullptr;

// While the platform starts, Qt notes in English what it chose for itself (a runtime folder
// when XDG_RUNTIME_DIR is not set, ...): nothing a user of the command line can act on, so
// only its critical and fatal messages pass.
void QuietStartUp(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) startUpHandler(type, context, message);
}

}  // namespace

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "meresszim";
  static char* argv[] = {name, nullptr};
  startUpHandler = qInstallMessageHandler(QuietStartUp);
  static QGuiApplication application(argc, argv);
  qInstallMessageHandler(startUpHandler);
}

}  // namespace meresszim
