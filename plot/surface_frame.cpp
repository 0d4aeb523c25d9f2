/*
 * Settles where everything on the surface picture goes before anything is laid out. The
 * constructor fixes the ranges of the axes and of the measured value, samples the surface or the
 * curve, and only then places the plot area, whose margins depend on the tick labels and on
 * whether a legend is needed. PixelOf and PlaceOf then map between natural values and pixels using
 * those ranges and that area. All lengths and fonts derive from one scale, so the picture keeps
 * its proportions at other sizes.
 */
#include "plot/surface_frame.h"

#include <algorithm>
#include <cmath>

#include "model/surface.h"
#include "plot/colour_scale.h"
#include "plot/picture_text.h"

namespace meresszim {
namespace {

// 121 nodes a side make 120 equal steps, with nodes on both ends of each range.
constexpr int kGridNodes = 121;
constexpr int kFewestTicks = 2;
constexpr int kMostTicks = 6;

// Factors are numbered from 1, the arrays from 0. The stored ends may come in either order; the
// smaller is returned first.
std::pair<double, double> Limits(const ModelState& state, std::int16_t factor) {
  const auto i = static_cast<std::size_t>(factor - 1);
  return std::minmax(state.FactorMin[i], state.FactorMax[i]);
}

// The range of measured values to show: the extremes when both exist; else, where the value
// explodes or has none, the bulk of the values met on a grid, so that a pole does not wash out
// the colours.
std::pair<double, double> ValueRange(const ModelState& state) {
  const MeasuredExtremes extremes = FindMeasuredExtremes(state);
  // The extremes carry the model's y, so the transform is applied to get measured values. One
  // missing extreme is enough to fall back to the grid.
  if (extremes.largest && extremes.smallest) {
    return {NoErrorValue(state.TransformKind, extremes.smallest->y),
            NoErrorValue(state.TransformKind, extremes.largest->y)};
  }
  const auto [aLow, aHigh] = Limits(state, state.FactorA);
  const auto [bLow, bHigh] = Limits(state, state.FactorB);
  std::vector<double> values;
  for (int i = 0; i <= 60; ++i) {
    for (int j = 0; j <= 60; ++j) {
      const double a = aLow + (aHigh - aLow) * i / 60;
      // When both model factors are one, they must take the same value, so each column repeats a
      // single place.
      const double b = state.FactorA == state.FactorB ? a : bLow + (bHigh - bLow) * j / 60;
      const double value = MeasuredAt(state, a, b);
      if (std::isfinite(value)) values.push_back(value);
    }
  }
  if (values.empty()) return {0, 1};
  std::sort(values.begin(), values.end());
  // Leaves out a fiftieth of the values at each end: of 61 × 61 = 3721 values, 74 go from either
  // side. With fewer than 50 values none are dropped.
  return {values[values.size() / 50], values[values.size() - 1 - values.size() / 50]};
}

// A range that is not empty: a constant value gets room around it.
std::pair<double, double> Widened(std::pair<double, double> range) {
  const auto [low, high] = range;
  if (high > low) return {low, high};
  // A constant 50 becomes 45 to 55, and a constant 3 becomes 2 to 4. The least room of 1 also
  // serves a constant 0, where a tenth would leave the range empty and PixelOf dividing by zero.
  const double room = std::max(std::abs(low) * 0.1, 1.0);
  return {low - room, high + room};
}

// Measures the labels of every tick choice, because which one is drawn is decided only after the
// plot area, and so this margin, is fixed.
double WidestLabel(const QFont& font, double low, double high) {
  double widest = 0;
  for (const auto& values : TickChoices(low, high)) {
    for (double value : values)
      widest = std::max(widest, TextSize(font, AxisNumber(value)).width());
  }
  return widest;
}

}  // namespace

QString PictureTitle(const SurfacePicture& picture) {
  return QStringLiteral("A rejtett felület: %1").arg(QString::fromStdString(picture.title));
}

double PictureScale(QSize size) {
  // The smaller ratio wins, so that everything fits both ways: 1600 × 600 is drawn at scale 1, not
  // 2.
  return std::min(static_cast<double>(size.width()) / kDesignSize.width(),
                  static_cast<double>(size.height()) / kDesignSize.height());
}

SurfaceMetrics::SurfaceMetrics(double s)
    : scale(s),
      pad(8 * s),
      textGap(2 * s),
      titleGap(6 * s),
      tickLength(5 * s),
      barGap(24 * s),
      barWidth(18 * s),
      markSize(9 * s),
      dotRadius(3.5 * s),
      line(s),
      labelPad(3 * s) {}

SurfaceFonts::SurfaceFonts(double s)
    : title(ScaledFont(18, s, true)),
      subtitle(ScaledFont(13, s)),
      tick(ScaledFont(12, s)),
      axisTitle(ScaledFont(14, s)),
      label(ScaledFont(12, s)) {}

double MeasuredAt(const ModelState& state, double a, double b) {
  return NoErrorValue(state.TransformKind, ModelValueAt(state, a, b));
}

bool DrawnAsLineChart(const ModelState& state) { return state.FactorA == state.FactorB; }

bool HasPlaceOnPicture(const ModelState& state, double a, double b) {
  return !DrawnAsLineChart(state) || std::isfinite(MeasuredAt(state, a, b));
}

int SurfacePieceAt(const ModelState& state, double a, double b) {
  // Only the reciprocal has poles: where y passes through 0, 1/y jumps from one infinity to
  // the other.
  if (state.TransformKind != 1) return 0;
  // A y of exactly 0 counts with the positive side.
  return ModelValueAt(state, a, b) < 0 ? -1 : 1;
}

// The comparison also holds for negative zero, which would otherwise be written as -0.
QString AxisNumber(double value) { return QString::number(value == 0.0 ? 0.0 : value, 'g', 6); }

std::vector<std::vector<double>> TickChoices(double low, double high) {
  std::vector<std::vector<double>> choices;
  for (int wanted = kMostTicks; wanted >= kFewestTicks; --wanted) {
    auto values = RoundValues(low, high, wanted);
    // Fewer wanted values never give a finer step, so equal lists follow each other and comparing
    // with the last is enough. From 0 to 10, wanting 6 or 5 gives step 2 and wanting 4, 3 or 2
    // gives step 5: two choices in all.
    if (choices.empty() || values != choices.back()) choices.push_back(std::move(values));
  }
  return choices;
}

SurfaceFrame::SurfaceFrame(const ModelState& state, QSize size)
    : lineChart_(DrawnAsLineChart(state)),
      metrics_(PictureScale(size)),
      fonts_(PictureScale(size)) {
  std::tie(hLow_, hHigh_) = Widened(Limits(state, state.FactorA));
  std::tie(valueLow_, valueHigh_) = Widened(ValueRange(state));
  if (lineChart_) {
    // Keeps the curve's extremes off the frame: values from 0 to 100 get an axis from -6 to 106.
    const double room = (valueHigh_ - valueLow_) * 0.06;
    vLow_ = valueLow_ - room;
    vHigh_ = valueHigh_ + room;
    SampleCurve(state);
  } else {
    std::tie(vLow_, vHigh_) = Limits(state, state.FactorB);
    SampleValues(state);
  }
  // Must come last: it reads the ranges for the label widths and noValueArea_ for the legend,
  // which the sampling sets.
  PlaceArea(size);
}

void SurfaceFrame::SampleValues(const ModelState& state) {
  grid_ = {kGridNodes, kGridNodes, {}, {}};
  // Rows outside, columns inside: the order in which SampleGrid finds its nodes. Values and pieces
  // are pushed together so that one index serves both.
  for (int j = 0; j < kGridNodes; ++j) {
    for (int i = 0; i < kGridNodes; ++i) {
      const double a = hLow_ + (hHigh_ - hLow_) * i / (kGridNodes - 1);
      const double b = vLow_ + (vHigh_ - vLow_) * j / (kGridNodes - 1);
      grid_.values.push_back(MeasuredAt(state, a, b));
      grid_.pieces.push_back(SurfacePieceAt(state, a, b));
      noValueArea_ = noValueArea_ || !std::isfinite(grid_.values.back());
    }
  }
}

void SurfaceFrame::SampleCurve(const ModelState& state) {
  // Stops at the first place without a value, since only the flag is kept here; the curve's points
  // are not stored.
  for (int k = 0; k <= kCurveSamples && !noValueArea_; ++k) {
    noValueArea_ = !std::isfinite(MeasuredAt(state, CurveSample(k), CurveSample(k)));
  }
}

// The margins make room for the texts around the plot: the title and subtitle above, the tick
// labels and the axis titles below and on the left, the colour scale with its labels and the
// legend on the right (the line chart's legend alone).
void SurfaceFrame::PlaceArea(QSize size) {
  const SurfaceMetrics& m = metrics_;
  // TextSize takes its height from the font alone, so a single letter measures the whole row.
  const double tickHeight = TextSize(fonts_.tick, QStringLiteral("0")).height();
  const double axisHeight = TextSize(fonts_.axisTitle, QStringLiteral("X")).height();
  const double top = m.pad + TextSize(fonts_.title, QStringLiteral("A")).height() + m.textGap +
                     TextSize(fonts_.subtitle, QStringLiteral("a")).height() +
                     std::max(10 * m.scale, tickHeight / 2 + m.textGap);
  const double bottom = m.tickLength + m.textGap + tickHeight + m.titleGap + axisHeight + m.pad;
  // Labels are centred on their ticks, so one at the end of the axis can stick out by half its
  // width.
  const double horizontalEnd = WidestLabel(fonts_.tick, hLow_, hHigh_) / 2 + m.pad;
  // The vertical axis title is turned, so it takes its line height, not its length, from the
  // width.
  const double left =
      std::max(m.pad + axisHeight + 8 * m.scale + WidestLabel(fonts_.tick, vLow_, vHigh_) +
                   3 * m.scale + m.tickLength,
               horizontalEnd);
  const double legendSide =
      noValueArea_ ? m.barWidth + 6 * m.scale + TextSize(fonts_.tick, kNoValueText).width() : 0;
  double right = std::max(30 * m.scale, horizontalEnd);
  if (!lineChart_) {
    const double scaleSide =
        m.barWidth + m.tickLength + m.textGap + WidestLabel(fonts_.tick, valueLow_, valueHigh_);
    // The colour scale and the legend stand one above the other, so the margin needs only the
    // wider of the two.
    right = m.barGap + std::max(scaleSide, legendSide) + m.pad;
  } else if (noValueArea_) {
    right = std::max(right, m.barGap + legendSide + m.pad);
  }
  // Rounding inwards on all four sides puts the plot on whole pixels without taking room from the
  // margins.
  const double areaLeft = std::ceil(left);
  const double areaTop = std::ceil(top);
  area_ = QRectF(areaLeft, areaTop, std::floor(size.width() - right) - areaLeft,
                 std::floor(size.height() - bottom) - areaTop);
}

// Needs the sampled grid, so it is not for the line chart. Nodes may be fractional, as contour
// crossings are; node 60 of 0 to 120 falls in the middle.
QPointF SurfaceFrame::GridPixel(QPointF node) const {
  const double a = hLow_ + (hHigh_ - hLow_) * node.x() / (grid_.columns - 1);
  const double b = vLow_ + (vHigh_ - vLow_) * node.y() / (grid_.rows - 1);
  return PixelOf(a, b);
}

// Pixel rows count downwards, so the vertical value is measured up from the bottom edge. Nothing
// is clamped: a value outside the range lands outside the plot.
QPointF SurfaceFrame::PixelOf(double horizontal, double vertical) const {
  return {area_.left() + (horizontal - hLow_) / (hHigh_ - hLow_) * area_.width(),
          area_.bottom() - (vertical - vLow_) / (vHigh_ - vLow_) * area_.height()};
}

std::pair<double, double> SurfaceFrame::PlaceOf(QPointF pixel) const {
  return {hLow_ + (pixel.x() - area_.left()) / area_.width() * (hHigh_ - hLow_),
          vLow_ + (area_.bottom() - pixel.y()) / area_.height() * (vHigh_ - vLow_)};
}

}  // namespace meresszim
