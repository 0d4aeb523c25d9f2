#pragma once
// The frame of the picture of the hidden surface: its size and how everything on it grows with
// the size, where a place goes (horizontal FactorA, vertical FactorB or, in the line chart, the
// measured value, both mapped linearly onto the plot area), and the values sampled over the box.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "model/model_state.h"
#include "plot/contours.h"

namespace meresszim {

struct SurfacePicture {
  std::string title;                              // which experiment this is
  std::vector<std::pair<double, double>> points;  // natural values of FactorA and FactorB
  QSize size{800, 600};
};

// The picture's title: which experiment this is.
QString PictureTitle(const SurfacePicture& picture);

// Text, marks, dots and lines have their sizes on a picture of kDesignSize and grow or shrink
// with the picture; below kSmallestPicture the smallest text could no longer be read.
inline constexpr QSize kDesignSize{800, 600};
inline constexpr QSize kSmallestPicture{600, 450};

// How much larger than on a picture of kDesignSize everything is drawn.
double PictureScale(QSize size);

// Lengths on the picture, in pixels, at its scale.
struct SurfaceMetrics {
  explicit SurfaceMetrics(double scale);
  double scale, pad, textGap, titleGap, tickLength, barGap, barWidth, markSize, dotRadius, line,
      labelPad;
};

struct SurfaceFonts {
  explicit SurfaceFonts(double scale);
  QFont title, subtitle, tick, axisTitle, label;
};

// The measured value without error at the natural values a and b of the two model factors.
double MeasuredAt(const ModelState& state, double a, double b);
// Whether the picture is a line chart: the two model factors are one.
bool DrawnAsLineChart(const ModelState& state);
// Whether a case at a and b becomes a dot: anywhere in the plane; in the line chart, where the
// dot sits on the curve, only where the measured value has a value.
bool HasPlaceOnPicture(const ModelState& state, double a, double b);
// Which side of a pole (a place where the measured value jumps through infinity) a place lies
// on; the same for every place of a surface without poles.
int SurfacePieceAt(const ModelState& state, double a, double b);

// A value as the axes, the scale and the labels write it.
QString AxisNumber(double value);

// The round values an axis may mark between low and high, from the most to the fewest; the
// first whose labels do not crowd each other is the one drawn.
std::vector<std::vector<double>> TickChoices(double low, double high);

// The text in the pale legend box beside the grey colour.
inline const QString kNoValueText = QStringLiteral("nincs érték");

class SurfaceFrame {
 public:
  SurfaceFrame(const ModelState& state, QSize size);

  bool IsLineChart() const { return lineChart_; }
  // The line chart samples its curve at kCurveSamples + 1 evenly spaced places, the kth at
  // CurveSample(k), from HorizontalLow() to HorizontalHigh().
  static constexpr int kCurveSamples = 400;
  double CurveSample(int k) const { return hLow_ + (hHigh_ - hLow_) * k / kCurveSamples; }
  const SurfaceMetrics& Metrics() const { return metrics_; }
  const SurfaceFonts& Fonts() const { return fonts_; }
  const QRectF& PlotArea() const { return area_; }
  double HorizontalLow() const { return hLow_; }
  double HorizontalHigh() const { return hHigh_; }
  double VerticalLow() const { return vLow_; }
  double VerticalHigh() const { return vHigh_; }
  // The range of measured values the colours (or the line chart's axis) cover.
  double ValueLow() const { return valueLow_; }
  double ValueHigh() const { return valueHigh_; }
  // The measured value at the nodes of a regular grid over the plot (empty for the line chart);
  // GridPixel gives where a node, or a point between nodes, lies on the picture.
  const SampleGrid& Grid() const { return grid_; }
  QPointF GridPixel(QPointF node) const;
  // Whether part of the plot, or of the line chart's curve, has no measured value (drawn grey,
  // with a legend entry).
  bool HasNoValueArea() const { return noValueArea_; }

  QPointF PixelOf(double horizontal, double vertical) const;
  // The place of a pixel's centre, the inverse of PixelOf.
  std::pair<double, double> PlaceOf(QPointF pixel) const;

 private:
  void SampleValues(const ModelState& state);
  void SampleCurve(const ModelState& state);
  void PlaceArea(QSize size);

  bool lineChart_;
  SurfaceMetrics metrics_;
  SurfaceFonts fonts_;
  QRectF area_;
  double hLow_, hHigh_, vLow_, vHigh_;
  double valueLow_, valueHigh_;
  SampleGrid grid_;
  bool noValueArea_ = false;
};

}  // namespace meresszim
