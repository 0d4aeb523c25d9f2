/*
 * Draws the hidden surface into memory and returns the bytes of a PNG or an SVG.
 * DrawSurfacePicture prepares the paint device for the format and hands it to one Painter, so both
 * formats take the same drawing path. Painter has LayOutSurface work out every position once, when
 * it is built; its steps then paint that layout from the background up to the texts. They share
 * one QPainter, so a step sets the pen and brush it needs rather than relying on the one before.
 */
#include "plot/surface_picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <cmath>

#include "plot/colour_scale.h"

namespace meresszim {
namespace {

const QColor kContourColour(20, 20, 20, 170);
const QColor kCurveColour(33, 90, 160);
const QColor kPaleBox(255, 255, 255, 200);

class Painter {
 public:
  Painter(QPainter& painter, const ModelState& state, const SurfacePicture& picture)
      : p_(painter),
        state_(state),
        picture_(picture),
        layout_(LayOutSurface(state, picture)),
        frame_(layout_.frame),
        line_(frame_.Metrics().line) {}

  // The order is the stacking: what is painted later covers what came earlier. Contours need the
  // colour map beneath them, and the texts come last so that their pale boxes cover lines and
  // colours.
  void Paint() {
    // A new QImage starts with undefined pixels, so the whole picture is filled before anything
    // else.
    p_.fillRect(QRectF(QPointF(0, 0), QSizeF(picture_.size)), Qt::white);
    p_.setRenderHint(QPainter::Antialiasing, true);
    if (frame_.IsLineChart()) {
      PaintCurve();
      PaintNoValueSwatch();
    } else {
      PaintColours();
      PaintContours();
      PaintScale();
    }
    PaintFrame();
    PaintDots();
    PaintMarks();
    for (const PlacedText& text : layout_.texts) PaintText(text);
  }

 private:
  ColourScale Scale() const { return ColourScale(frame_.ValueLow(), frame_.ValueHigh()); }
  // NaN goes through the same scale as the map, so the swatch and the bands get exactly the colour
  // that a NaN gets there.
  QColor NoValueColour() const { return Scale().ColourOf(std::nan("")); }

  void PaintColours() {
    const QRectF& area = frame_.PlotArea();
    const ColourScale scale = Scale();
    QImage image(static_cast<int>(area.width()), static_cast<int>(area.height()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Half a pixel is added to sample at the pixel's centre: pixel 0 stands for 0.5 from the
        // edge. Each pixel costs one MeasuredAt, so a plot of 400 by 300 takes 120,000.
        const auto [a, b] = frame_.PlaceOf(area.topLeft() + QPointF(x + 0.5, y + 0.5));
        image.setPixelColor(x, y, scale.ColourOf(MeasuredAt(state_, a, b)));
      }
    }
    p_.drawImage(area.topLeft(), image);
  }

  void PaintContours() {
    p_.setPen(QPen(kContourColour, line_));
    for (const ContourLine& line : layout_.contours) {
      for (const QLineF& segment : line.segments) p_.drawLine(segment);
    }
  }

  void PaintScale() {
    const QRectF& bar = layout_.scaleBar;
    const ColourScale scale = Scale();
    // A bar 200.5 high gets 201 rows, the last only 0.5 high, so the colours end with the bar.
    const int rows = static_cast<int>(std::ceil(bar.height()));
    for (int y = 0; y < rows; ++y) {
      // The largest value is at the top: in a bar 200 high, row 0 has the share 0.9975 and row 199
      // has 0.0025.
      const double share = 1 - (y + 0.5) / bar.height();
      const double value = frame_.ValueLow() + share * (frame_.ValueHigh() - frame_.ValueLow());
      p_.fillRect(QRectF(bar.left(), bar.top() + y, bar.width(), std::min(1.0, bar.height() - y)),
                  scale.ColourOf(value));
    }
    p_.setPen(QPen(Qt::black, line_));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(bar);
    PaintNoValueSwatch();
  }

  void PaintNoValueSwatch() {
    if (layout_.noValueSwatch.isEmpty()) return;
    p_.setPen(QPen(Qt::black, line_));
    p_.setBrush(Qt::NoBrush);
    p_.fillRect(layout_.noValueSwatch, NoValueColour());
    p_.drawRect(layout_.noValueSwatch);
  }

  void PaintCurve() {
    for (const QRectF& band : layout_.noValueBands) {
      p_.fillRect(band, NoValueColour());
    }
    p_.save();
    // The clip cuts off the curve where it leaves the plot. Without the restore below, it would
    // also cut the texts and tick marks that are painted later outside the plot.
    p_.setClipRect(frame_.PlotArea());
    p_.setPen(QPen(kCurveColour, 2 * line_));
    for (const QPolygonF& piece : layout_.curve) p_.drawPolyline(piece);
    p_.restore();
  }

  void PaintFrame() {
    p_.setPen(QPen(Qt::black, line_));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(frame_.PlotArea());
    for (const QLineF& tick : layout_.tickMarks) p_.drawLine(tick);
  }

  void PaintDots() {
    const double radius = frame_.Metrics().dotRadius;
    p_.setPen(QPen(Qt::white, 1.5 * line_));
    p_.setBrush(Qt::black);
    for (const QPointF& dot : layout_.dots) p_.drawEllipse(dot, radius, radius);
  }

  void PaintMarks() {
    for (const PlacedMark& mark : layout_.marks) {
      p_.setPen(QPen(Qt::black, mark.outline));
      p_.setBrush(mark.fill);
      p_.drawPolygon(mark.Triangle());
    }
  }

  void PaintText(const PlacedText& text) {
    p_.setFont(text.font);
    p_.setPen(Qt::black);
    if (text.onPaleBox) p_.fillRect(text.box, kPaleBox);
    if (!text.vertical) {
      p_.drawText(text.box, Qt::AlignCenter, text.text);
      return;
    }
    p_.save();
    p_.translate(text.box.center());
    p_.rotate(-90);
    // The box is the turned extent, so width and height change places: a box 20 wide and 100 high
    // becomes a rectangle from (-50, -10), 100 wide and 20 high, around the moved origin.
    const QRectF upright(-text.box.height() / 2, -text.box.width() / 2, text.box.height(),
                         text.box.width());
    p_.drawText(upright, Qt::AlignCenter, text.text);
    p_.restore();
  }

  QPainter& p_;
  const ModelState& state_;
  const SurfacePicture& picture_;
  // Must stay declared before frame_ and line_: members are initialised in this order, frame_
  // refers into this layout and line_ is read through frame_.
  SurfaceLayout layout_;
  const SurfaceFrame& frame_;
  double line_;
};

}  // namespace

std::string DrawSurfacePicture(const ModelState& state, const SurfacePicture& picture,
                               PictureFormat format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (format == PictureFormat::Svg) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(picture.size);
    // A view box equal to the size makes one SVG unit one layout pixel.
    svg.setViewBox(QRect(QPoint(0, 0), picture.size));
    svg.setTitle(PictureTitle(picture));
    QPainter painter(&svg);
    Painter(painter, state, picture).Paint();
  } else {
    QImage image(picture.size, QImage::Format_RGB32);
    {
      // The inner block ends the painter before the image is encoded.
      QPainter painter(&image);
      Painter(painter, state, picture).Paint();
    }
    if (!image.save(&buffer, "PNG")) return {};
  }
  return bytes.toStdString();
}

}  // namespace meresszim
