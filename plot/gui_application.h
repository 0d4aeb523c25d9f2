#pragma once
// Drawing text needs a QGuiApplication, even for a picture that no window shows.

namespace meresszim {

// Makes a QGuiApplication on the offscreen platform when none runs, so that pictures can be
// drawn without a display; it lives until the program ends.
void EnsureGuiApplication();

}  // namespace meresszim
