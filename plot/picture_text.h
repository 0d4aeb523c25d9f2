#pragma once
// Texts and their room on a picture drawn at any size: fonts that grow with the picture, the box
// a text takes, and the room still free for a label.

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <vector>

namespace meresszim {

// A font of `pixels` pixels on a picture of the design size, grown by `scale`.
QFont ScaledFont(double pixels, double scale, bool bold = false);

// The box one line of text takes in font: its advance by the font's line height.
QSizeF TextSize(const QFont& font, const QString& text);

// Whether any part of the line lies inside the box.
bool Crosses(const QRectF& box, const QLineF& line);

// Whether two boxes share more than an edge.
bool Overlap(const QRectF& one, const QRectF& other);

// The room where labels may still go: inside `within`, clear of every box taken so far.
class FreeRoom {
 public:
  explicit FreeRoom(QRectF within) : within_(within) {}
  bool Fits(const QRectF& box) const;
  void Take(const QRectF& box) { taken_.push_back(box); }

 private:
  QRectF within_;
  std::vector<QRectF> taken_;
};

}  // namespace meresszim
