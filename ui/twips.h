#pragma once
// Window layout is designed in twips; on screen 15 twips make one pixel (96 dpi), and Qt scales
// the pixels on high-dpi screens.

#include <QRect>

namespace meresszim {

constexpr int kTwipsPerPixel = 15;

// Nearest pixel; twips of layout are never negative.
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
constexpr int Twips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

}  // namespace meresszim
