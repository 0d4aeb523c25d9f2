#pragma once
// Qt's own texts — the file dialog, the buttons of message and input boxes, the context menus of
// text fields and of the help window — in Hungarian, as the rest of the program speaks.

class QCoreApplication;

namespace meresszim {

// Loads Qt's Hungarian translation from Qt's translations folder into the application; to be
// called before any window shows. False when the translation is not installed: Qt's texts then
// stay English and everything else works as before.
bool InstallHungarianQtTexts(QCoreApplication& application);

}  // namespace meresszim
