#pragma once
// A plain rectangle with a solid fill and a one-pixel border: the track and the bar of the series
// frame's progress bar.

#include <QColor>
#include <QWidget>

namespace meresszim {

class Shape final : public QWidget {
 public:
  Shape(QWidget* parent, QColor fill, QColor border);

  QColor fillColor() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
};

}  // namespace meresszim
