/*
 * Watches a window for its first paint event and, once that is handled, saves a picture if a path
 * was given and ends the event loop.
 */
#include "ui/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace meresszim {
namespace {

class FirstPaint final : public QObject {
 public:
  FirstPaint(QWidget& window, QString screenshotPath)
      : QObject(&window), window_(window), screenshotPath_(std::move(screenshotPath)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_) return false;
    // Set before the timer fires, because grab() paints the window again and that event would
    // otherwise start another timer.
    done_ = true;
    // After this paint has been handled: the window is then on the screen.
    QTimer::singleShot(0, this, [this] {
      if (!screenshotPath_.isEmpty()) window_.grab().save(screenshotPath_);
      QCoreApplication::quit();
    });
    return false;
  }

 private:
  QWidget& window_;
  QString screenshotPath_;
  bool done_ = false;
};

}  // namespace

void ExitAfterFirstPaint(QWidget& window, const QString& screenshotPath) {
  // The window is the parent and deletes the object, so no pointer is kept.
  new FirstPaint(window, screenshotPath);
}

void ExitAfterFirstPaintWhenAsked(QWidget& window) {
  // An unset variable reads as an empty string, so the second one is tested for being set,
  // whatever its value.
  const QString screenshot = qEnvironmentVariable("MERESSZIM_SCREENSHOT");
  if (!screenshot.isEmpty() || qEnvironmentVariableIsSet("MERESSZIM_EXIT_AFTER_SHOW")) {
    ExitAfterFirstPaint(window, screenshot);
  }
}

}  // namespace meresszim
