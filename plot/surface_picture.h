#pragma once
// The picture of the hidden surface for a debriefing: the measured value without error over the
// two model factors in natural units, as a colour map with its scale, labelled contour lines at
// round values, the largest and the smallest value marked, and the cases of a file as dots. When
// the two model factors are one factor, a line chart of the measured value instead.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <string>
#include <utility>
#include <vector>

#include "model/model_state.h"

namespace meresszim {

struct SurfacePicture {
  std::string title;                              // which experiment this is
  std::vector<std::pair<double, double>> points;  // natural values of FactorA and FactorB
  QSize size{800, 600};
};

// The fills of the two marks, which no other part of the picture uses.
inline const QColor kLargestMark{230, 0, 0};
inline const QColor kSmallestMark{0, 120, 255};

// Where the picture puts a place: horizontal FactorA, vertical FactorB (or, in the line chart,
// the measured value), both mapped linearly onto the plot area.
class SurfaceFrame {
 public:
  SurfaceFrame(const ModelState& state, QSize size);

  bool IsLineChart() const { return lineChart_; }
  const QRectF& PlotArea() const { return area_; }
  double HorizontalLow() const { return hLow_; }
  double HorizontalHigh() const { return hHigh_; }
  double VerticalLow() const { return vLow_; }
  double VerticalHigh() const { return vHigh_; }
  // The range of measured values the colours (or the line chart's axis) cover.
  double ValueLow() const { return valueLow_; }
  double ValueHigh() const { return valueHigh_; }

  QPointF PixelOf(double horizontal, double vertical) const;
  // The place of a pixel's centre, the inverse of PixelOf.
  std::pair<double, double> PlaceOf(QPointF pixel) const;

 private:
  bool lineChart_;
  QRectF area_;
  double hLow_, hHigh_, vLow_, vHigh_;
  double valueLow_, valueHigh_;
};

// Writes the picture to path, as SVG when the name ends in .svg and as PNG otherwise; all or
// nothing. Needs a QGuiApplication (see plot/gui_application.h). Gives the error message, or
// an empty text when the file was written.
std::string WriteSurfacePicture(const ModelState& state, const SurfacePicture& picture,
                                const std::string& path);

}  // namespace meresszim
