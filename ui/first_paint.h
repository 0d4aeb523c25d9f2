#pragma once
// For measuring the start-up and for the README's screenshot: ends the program as soon as a
// window has been painted for the first time, after saving that picture when asked to.

#include <QString>

class QWidget;

namespace meresszim {

// With screenshotPath empty nothing is saved.
void ExitAfterFirstPaint(QWidget& window, const QString& screenshotPath = {});

// Reads the environment: MERESSZIM_EXIT_AFTER_SHOW set, or MERESSZIM_SCREENSHOT=FILE, makes
// `window` end the program after its first paint; otherwise nothing happens.
void ExitAfterFirstPaintWhenAsked(QWidget& window);

}  // namespace meresszim
