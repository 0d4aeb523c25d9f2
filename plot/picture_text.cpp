/*
 * Measures text and tests boxes against lines and other boxes, which is how labels are kept off
 * whatever is already drawn.
 */
#include "plot/picture_text.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace meresszim {

QFont ScaledFont(double pixels, double scale, bool bold) {
  QFont font;
  // The pixel size must be above zero, so a tiny scale still gives 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * scale))));
  font.setBold(bold);
  return font;
}

QSizeF TextSize(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

bool Crosses(const QRectF& box, const QLineF& line) {
  // A line wholly inside the box meets no edge, so its ends are tested first; the edges then catch
  // a line that passes through with both ends outside.
  if (box.contains(line.p1()) || box.contains(line.p2())) return true;
  const QLineF edges[4] = {{box.topLeft(), box.topRight()},
                           {box.topRight(), box.bottomRight()},
                           {box.bottomRight(), box.bottomLeft()},
                           {box.bottomLeft(), box.topLeft()}};
  return std::any_of(std::begin(edges), std::end(edges), [&](const QLineF& edge) {
    return line.intersects(edge, nullptr) == QLineF::BoundedIntersection;
  });
}

bool Overlap(const QRectF& one, const QRectF& other) {
  // Strict comparisons let boxes that only touch stand side by side.
  return one.left() < other.right() && other.left() < one.right() && one.top() < other.bottom() &&
         other.top() < one.bottom();
}

bool FreeRoom::Fits(const QRectF& box) const {
  if (!within_.contains(box)) return false;
  return std::none_of(taken_.begin(), taken_.end(),
                      [&](const QRectF& taken) { return Overlap(box, taken); });
}

}  // namespace meresszim
