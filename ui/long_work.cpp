/*
 * Keeps the windows painting during a loop that occupies the user interface thread, by running the
 * pending events from inside the progress report. An application-wide event filter, present for
 * the object's whole life, swallows user commands meanwhile.
 */
#include "ui/long_work.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace meresszim {
namespace {

// Often enough for a smooth bar, seldom enough to cost nothing next to the work.
constexpr qint64 kRepaintEveryMs = 20;

bool IsUserCommand(const QEvent& event) {
  switch (event.type()) {
    case QEvent::Close:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
      return true;
    default:
      return event.isInputEvent();
  }
}

}  // namespace

LongWork::LongWork(QWidget& track, QWidget& bar) : track_(track), bar_(bar) {
  bar_.resize(0, bar_.height());
  bar_.show();
  bar_.raise();
  // The filter must be in place before the first Repaint, or a waiting click could start another
  // command from inside this one.
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Repaint();
}

LongWork::~LongWork() {
  bar_.hide();
  QApplication::restoreOverrideCursor();
  qApp->removeEventFilter(this);
}

void LongWork::Report(std::int64_t done, std::int64_t total) {
  // total must not be zero. With a track 300 pixels wide, 50 of 200 gives 75 pixels.
  const auto width = static_cast<int>(done * track_.width() / total);
  if (width == bar_.width()) return;
  bar_.resize(width, bar_.height());
  if (done == total || sinceRepaint_.hasExpired(kRepaintEveryMs)) Repaint();
}

ProgressReport LongWork::Reporter() {
  return [this](std::int64_t done, std::int64_t total) { Report(done, total); };
}

bool LongWork::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (!IsUserCommand(*event)) return false;
  // Swallowing a close event is not enough: Qt closes the window unless the event is also marked
  // ignored.
  event->ignore();
  return true;
}

void LongWork::Repaint() {
  QCoreApplication::processEvents();
  sinceRepaint_.start();
}

}  // namespace meresszim
