#pragma once
// Drawing text needs a QGuiApplication, even for a picture that no window shows; and Qt's start
// speaks English that a user of this program cannot act on.

namespace meresszim {

// Makes a QGuiApplication on the offscreen platform when none runs, so that pictures can be
// drawn without a display; it lives until the program ends.
void EnsureGuiApplication();

// While its platform starts, Qt notes in English what it chose for itself (a runtime folder
// when XDG_RUNTIME_DIR is not set, ...), and when no platform starts (no display) it says so in
// four lines of English and aborts. While a QuietQtStart lives, only Qt's critical messages pass;
// a fatal one calls onFatal, which must end the program, or, without onFatal, passes as well.
class QuietQtStart {
 public:
  using FatalHandler = void (*)();
  explicit QuietQtStart(FatalHandler onFatal = nullptr);
  ~QuietQtStart();
  QuietQtStart(const QuietQtStart&) = delete;
  QuietQtStart& operator=(const QuietQtStart&) = delete;
};

}  // namespace meresszim
