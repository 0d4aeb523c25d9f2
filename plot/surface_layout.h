#pragma once
// What goes where on the picture of the hidden surface, in pixels, worked out before anything is
// painted: every label finds a place where it covers no other label, no mark, no case's dot, the
// frame or the tick labels, or is left out.

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <vector>

#include "model/model_state.h"
#include "plot/surface_frame.h"

namespace meresszim {

enum class TextRole {
  Title,
  Subtitle,
  TickLabel,
  AxisTitle,
  ScaleLabel,
  Legend,
  ContourLabel,
  MarkLabel,
};

struct PlacedText {
  TextRole role;
  QString text;
  QFont font;
  QRectF box;              // what the text covers (for a vertical text, its turned extent)
  bool vertical = false;   // read from bottom to top
  bool onPaleBox = false;  // drawn on a pale box, readable over colours and lines
};

// The fills of the two marks, which no other part of the picture uses.
inline const QColor kLargestMark{230, 0, 0};
inline const QColor kSmallestMark{0, 120, 255};

// A triangle at an extreme, pointing up at the largest value and down at the smallest. Its
// centre is the extreme's place, moved just inside the plot when the place lies on the frame.
struct PlacedMark {
  QPointF centre;
  double size;  // from the centre to the tip
  bool pointsUp;
  QColor fill;
  double outline;

  QPolygonF Triangle() const;
  // What the triangle and its outline cover.
  QRectF Extent() const;
};

struct ContourLine {
  double level;
  std::vector<QLineF> segments;
};

struct SurfaceLayout {
  SurfaceFrame frame;
  std::vector<PlacedText> texts;
  std::vector<QLineF> tickMarks;
  QRectF scaleBar;       // empty in the line chart
  QRectF noValueSwatch;  // the grey legend entry; empty when every place has a value
  std::vector<ContourLine> contours;
  // The line chart's curve, broken where it has no value and at poles; drawn within the plot.
  std::vector<QPolygonF> curve;
  // The line chart's grey, over the whole height of the plot where the curve has no value.
  std::vector<QRectF> noValueBands;
  std::vector<QPointF> dots;  // of the cases that have a place (HasPlaceOnPicture)
  std::vector<PlacedMark> marks;
};

// Needs a QGuiApplication (see plot/gui_application.h) for the sizes of the texts.
SurfaceLayout LayOutSurface(const ModelState& state, const SurfacePicture& picture);

}  // namespace meresszim
