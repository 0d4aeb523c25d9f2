#pragma once
// Window layout is designed in twips; on screen 15 twips make one pixel (96 dpi), and Qt scales
// the pixels on high-dpi screens. Windows are placed in the middle of their screen.

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace meresszim {

constexpr int kTwipsPerPixel = 15;

// Nearest pixel; twips of layout are never negative.
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
constexpr int Twips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

// Moves a top-level window to the middle of the available area of its screen.
inline void CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = window.screen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
}

}  // namespace meresszim
