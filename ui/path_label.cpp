/*
 * Shortens a path only while painting: the label stores the full caption, and each paint fits it
 * to the current width, so a resize needs no new caption.
 */
#include "ui/path_label.h"

#include <QPainter>
#include <QStyle>

namespace meresszim {

QString ElidedPath(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  const QString name = text.mid(slash);  // with its "/"
  const int room = width - metrics.horizontalAdvance(name);
  // Without a folder part, or with too little room left for even an ellipsis, the whole text is
  // elided instead. If the width is 200 and the name takes 50, the folders get 150.
  if (slash <= 0 || room < metrics.horizontalAdvance(QChar(0x2026))) {
    return metrics.elidedText(text, Qt::ElideMiddle, width);
  }
  return metrics.elidedText(text.left(slash), Qt::ElideMiddle, room) + name;
}

void PathLabel::SetCaption(const QString& caption) {
  setText(caption);
  setToolTip(caption);
}

QString PathLabel::ShownText() const {
  return ElidedPath(text(), fontMetrics(), contentsRect().width());
}

void PathLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, contentsRect(),
                        QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), ShownText(), foregroundRole());
}

}  // namespace meresszim
