#include "plot/surface_picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "model/surface.h"
#include "plot/colour_scale.h"
#include "plot/contours.h"

namespace meresszim {
namespace {

constexpr double kLeft = 90;
constexpr double kTop = 64;
constexpr double kBottom = 64;
constexpr double kRightOfPlane = 130;  // room for the colour scale
constexpr double kRightOfLine = 30;
constexpr int kGridNodes = 121;
constexpr int kLineSamples = 400;

double Measured(const ModelState& state, double a, double b) {
  return NoErrorValue(state.TransformKind, ModelValueAt(state, a, b));
}

std::pair<double, double> Limits(const ModelState& state, std::int16_t factor) {
  const auto i = static_cast<std::size_t>(factor - 1);
  return std::minmax(state.FactorMin[i], state.FactorMax[i]);
}

// The range of measured values to show: the extremes when both exist; else, where the value
// explodes or has none, the bulk of the values met on a grid, so that a pole does not wash out
// the colours.
std::pair<double, double> ValueRange(const ModelState& state) {
  const MeasuredExtremes extremes = FindMeasuredExtremes(state);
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
      const double b = state.FactorA == state.FactorB ? a : bLow + (bHigh - bLow) * j / 60;
      const double value = Measured(state, a, b);
      if (std::isfinite(value)) values.push_back(value);
    }
  }
  if (values.empty()) return {0, 1};
  std::sort(values.begin(), values.end());
  return {values[values.size() / 50], values[values.size() - 1 - values.size() / 50]};
}

// A range that is not empty: a constant value gets room around it.
std::pair<double, double> Widened(double low, double high) {
  if (high > low) return {low, high};
  const double room = std::max(std::abs(low) * 0.1, 1.0);
  return {low - room, high + room};
}

QString Number(double value) { return QString::number(value == 0.0 ? 0.0 : value, 'g', 6); }

QString AxisTitle(const ModelState& state, std::int16_t factor) {
  const auto [low, high] = Limits(state, factor);
  return QStringLiteral("X%1 (%2 … %3)").arg(factor).arg(Number(low), Number(high));
}

class Painter {
 public:
  Painter(QPainter& painter, const ModelState& state, const SurfacePicture& picture)
      : p_(painter), state_(state), picture_(picture), frame_(state, picture.size) {}

  void Paint() {
    p_.fillRect(QRectF(QPointF(0, 0), QSizeF(picture_.size)), Qt::white);
    p_.setRenderHint(QPainter::Antialiasing, true);
    PaintTitle();
    if (frame_.IsLineChart()) {
      PaintCurve();
    } else {
      PaintColours();
      PaintContours();
      PaintScale();
    }
    PaintAxes();
    PaintPoints();
    PaintMarks();
  }

 private:
  void PaintTitle() {
    QFont font = p_.font();
    font.setPixelSize(18);
    font.setBold(true);
    p_.setFont(font);
    p_.setPen(Qt::black);
    const QRectF line(0, 8, picture_.size.width(), 26);
    p_.drawText(
        line, Qt::AlignCenter,
        QStringLiteral("A rejtett felület: %1").arg(QString::fromStdString(picture_.title)));
    font.setPixelSize(13);
    font.setBold(false);
    p_.setFont(font);
    p_.drawText(line.translated(0, 24), Qt::AlignCenter,
                QStringLiteral("a mért érték hiba nélkül"));
  }

  void PaintColours() {
    const QRectF& area = frame_.PlotArea();
    const ColourScale scale(frame_.ValueLow(), frame_.ValueHigh());
    QImage image(static_cast<int>(area.width()), static_cast<int>(area.height()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const auto [a, b] = frame_.PlaceOf(area.topLeft() + QPointF(x + 0.5, y + 0.5));
        image.setPixelColor(x, y, scale.ColourOf(Measured(state_, a, b)));
      }
    }
    p_.drawImage(area.topLeft(), image);
  }

  QPointF GridPixel(QPointF node) const {
    const double a = frame_.HorizontalLow() + (frame_.HorizontalHigh() - frame_.HorizontalLow()) *
                                                  node.x() / (kGridNodes - 1);
    const double b = frame_.VerticalLow() +
                     (frame_.VerticalHigh() - frame_.VerticalLow()) * node.y() / (kGridNodes - 1);
    return frame_.PixelOf(a, b);
  }

  void PaintContours() {
    SampleGrid grid{kGridNodes, kGridNodes, {}};
    for (int j = 0; j < kGridNodes; ++j) {
      for (int i = 0; i < kGridNodes; ++i) {
        const QPointF place = GridPixel(QPointF(i, j));
        const auto [a, b] = frame_.PlaceOf(place);
        grid.values.push_back(Measured(state_, a, b));
      }
    }
    QFont font = p_.font();
    font.setPixelSize(11);
    p_.setFont(font);
    for (double level : RoundValues(frame_.ValueLow(), frame_.ValueHigh(), 8)) {
      const auto segments = ContourSegments(grid, level);
      if (segments.empty()) continue;
      p_.setPen(QPen(QColor(20, 20, 20, 170), 1));
      for (const QLineF& segment : segments) {
        p_.drawLine(GridPixel(segment.p1()), GridPixel(segment.p2()));
      }
      Label(GridPixel(segments[segments.size() / 2].center()), Number(level));
    }
  }

  // A text centred at `at` on a pale box, readable over colours and lines.
  void Label(QPointF at, const QString& text) {
    const QRectF box = p_.fontMetrics().boundingRect(text).adjusted(-3, -1, 3, 1);
    const QRectF placed(at - box.center() + box.topLeft(), box.size());
    p_.fillRect(placed, QColor(255, 255, 255, 200));
    p_.setPen(Qt::black);
    p_.drawText(placed, Qt::AlignCenter, text);
  }

  void PaintScale() {
    const QRectF& area = frame_.PlotArea();
    const QRectF bar(area.right() + 24, area.top(), 18, area.height());
    const ColourScale scale(frame_.ValueLow(), frame_.ValueHigh());
    for (int y = 0; y < static_cast<int>(bar.height()); ++y) {
      const double share = 1 - (y + 0.5) / bar.height();
      const double value = frame_.ValueLow() + share * (frame_.ValueHigh() - frame_.ValueLow());
      p_.fillRect(QRectF(bar.left(), bar.top() + y, bar.width(), 1), scale.ColourOf(value));
    }
    p_.setPen(Qt::black);
    p_.drawRect(bar);
    for (double value : RoundValues(frame_.ValueLow(), frame_.ValueHigh(), 6)) {
      const double y = bar.bottom() - (value - frame_.ValueLow()) /
                                          (frame_.ValueHigh() - frame_.ValueLow()) * bar.height();
      p_.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
      p_.drawText(QRectF(bar.right() + 6, y - 8, 80, 16), Qt::AlignLeft | Qt::AlignVCenter,
                  Number(value));
    }
  }

  void PaintCurve() {
    QPainterPath path;
    bool drawing = false;
    for (int k = 0; k <= kLineSamples; ++k) {
      const double a = frame_.HorizontalLow() +
                       (frame_.HorizontalHigh() - frame_.HorizontalLow()) * k / kLineSamples;
      const double value = Measured(state_, a, a);
      if (!std::isfinite(value)) {
        drawing = false;
        continue;
      }
      const QPointF at =
          frame_.PixelOf(a, std::clamp(value, frame_.VerticalLow(), frame_.VerticalHigh()));
      drawing ? path.lineTo(at) : path.moveTo(at);
      drawing = true;
    }
    p_.setPen(QPen(QColor(33, 90, 160), 2));
    p_.drawPath(path);
  }

  void PaintAxes() {
    const QRectF& area = frame_.PlotArea();
    p_.setPen(Qt::black);
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(area);
    QFont font = p_.font();
    font.setPixelSize(12);
    p_.setFont(font);
    for (double a : RoundValues(frame_.HorizontalLow(), frame_.HorizontalHigh(), 6)) {
      const double x = frame_.PixelOf(a, frame_.VerticalLow()).x();
      p_.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 5));
      p_.drawText(QRectF(x - 40, area.bottom() + 6, 80, 16), Qt::AlignCenter, Number(a));
    }
    for (double v : RoundValues(frame_.VerticalLow(), frame_.VerticalHigh(), 6)) {
      const double y = frame_.PixelOf(frame_.HorizontalLow(), v).y();
      p_.drawLine(QPointF(area.left() - 5, y), QPointF(area.left(), y));
      p_.drawText(QRectF(area.left() - 86, y - 8, 78, 16), Qt::AlignRight | Qt::AlignVCenter,
                  Number(v));
    }
    font.setPixelSize(14);
    p_.setFont(font);
    p_.drawText(QRectF(area.left(), area.bottom() + 26, area.width(), 20), Qt::AlignCenter,
                AxisTitle(state_, state_.FactorA));
    const QString vertical =
        frame_.IsLineChart() ? QStringLiteral("mért érték") : AxisTitle(state_, state_.FactorB);
    p_.save();
    p_.translate(18, area.center().y());
    p_.rotate(-90);
    p_.drawText(QRectF(-area.height() / 2, -10, area.height(), 20), Qt::AlignCenter, vertical);
    p_.restore();
  }

  QPointF PlaceOnPicture(double a, double b) const {
    if (!frame_.IsLineChart()) return frame_.PixelOf(a, b);
    const double value = Measured(state_, a, a);
    return frame_.PixelOf(a, std::clamp(value, frame_.VerticalLow(), frame_.VerticalHigh()));
  }

  void PaintPoints() {
    p_.setPen(QPen(Qt::white, 1.5));
    p_.setBrush(Qt::black);
    for (const auto& [a, b] : picture_.points) p_.drawEllipse(PlaceOnPicture(a, b), 3.5, 3.5);
  }

  void PaintMark(const SurfacePoint& point, const QColor& fill, bool up, const QString& name) {
    const QPointF at = PlaceOnPicture(point.a, point.b);
    const double s = 9;
    const double tip = up ? -s : s;
    QPainterPath triangle;
    triangle.moveTo(at + QPointF(0, tip));
    triangle.lineTo(at + QPointF(-s, -tip * 0.7));
    triangle.lineTo(at + QPointF(s, -tip * 0.7));
    triangle.closeSubpath();
    p_.setPen(QPen(Qt::black, 1.2));
    p_.setBrush(fill);
    p_.drawPath(triangle);
    const double value = NoErrorValue(state_.TransformKind, point.y);
    QFont font = p_.font();
    font.setPixelSize(12);
    p_.setFont(font);
    const double side = at.x() > frame_.PlotArea().center().x() ? -1 : 1;
    const QString text = QStringLiteral("%1: %2").arg(name, Number(value));
    const double width = p_.fontMetrics().horizontalAdvance(text) + 6;
    Label(at + QPointF(side * (s + 4 + width / 2), 0), text);
  }

  void PaintMarks() {
    const MeasuredExtremes extremes = FindMeasuredExtremes(state_);
    if (extremes.largest) {
      PaintMark(*extremes.largest, kLargestMark, true, QStringLiteral("legnagyobb"));
    }
    if (extremes.smallest) {
      PaintMark(*extremes.smallest, kSmallestMark, false, QStringLiteral("legkisebb"));
    }
  }

  QPainter& p_;
  const ModelState& state_;
  const SurfacePicture& picture_;
  SurfaceFrame frame_;
};

bool EndsWith(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

SurfaceFrame::SurfaceFrame(const ModelState& state, QSize size)
    : lineChart_(state.FactorA == state.FactorB) {
  const double right = lineChart_ ? kRightOfLine : kRightOfPlane;
  area_ = QRectF(kLeft, kTop, std::max(size.width() - kLeft - right, 10.0),
                 std::max(size.height() - kTop - kBottom, 10.0));
  std::tie(hLow_, hHigh_) =
      Widened(Limits(state, state.FactorA).first, Limits(state, state.FactorA).second);
  std::tie(valueLow_, valueHigh_) = Widened(ValueRange(state).first, ValueRange(state).second);
  if (lineChart_) {
    const double room = (valueHigh_ - valueLow_) * 0.06;
    vLow_ = valueLow_ - room;
    vHigh_ = valueHigh_ + room;
  } else {
    std::tie(vLow_, vHigh_) = Limits(state, state.FactorB);
  }
}

QPointF SurfaceFrame::PixelOf(double horizontal, double vertical) const {
  return {area_.left() + (horizontal - hLow_) / (hHigh_ - hLow_) * area_.width(),
          area_.bottom() - (vertical - vLow_) / (vHigh_ - vLow_) * area_.height()};
}

std::pair<double, double> SurfaceFrame::PlaceOf(QPointF pixel) const {
  return {hLow_ + (pixel.x() - area_.left()) / area_.width() * (hHigh_ - hLow_),
          vLow_ + (area_.bottom() - pixel.y()) / area_.height() * (vHigh_ - vLow_)};
}

std::string WriteSurfacePicture(const ModelState& state, const SurfacePicture& picture,
                                const std::string& path) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) {
    return "A kép nem írható: " + path + " (" + file.errorString().toStdString() + ")";
  }
  if (EndsWith(path, ".svg")) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(picture.size);
    svg.setViewBox(QRect(QPoint(0, 0), picture.size));
    svg.setTitle(
        QStringLiteral("A rejtett felület: %1").arg(QString::fromStdString(picture.title)));
    QPainter painter(&svg);
    Painter(painter, state, picture).Paint();
  } else {
    QImage image(picture.size, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      Painter(painter, state, picture).Paint();
    }
    if (!image.save(&file, "PNG")) return "A kép nem írható: " + path;
  }
  if (!file.commit()) {
    return "A kép nem írható: " + path + " (" + file.errorString().toStdString() + ")";
  }
  return {};
}

}  // namespace meresszim
