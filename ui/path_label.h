#pragma once
// A one-line label whose caption may be a long path: painted with the middle of the path
// elided ("…") so that the file name stays visible, while text() and the tool tip, which
// follows every caption, keep the whole of it.

#include <QLabel>

namespace meresszim {

class PathLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  // Sets the caption and the tool tip together.
  void SetCaption(const QString& caption);
  // The caption as painted at the label's present width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// text as it fits into width pixels: whole when it fits; otherwise the folders before the last
// "/" elided in their middle, the file name kept, and only a name too long even alone cut.
QString ElidedPath(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace meresszim
