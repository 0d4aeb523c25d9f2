#include "plot/surface_layout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <optional>

#include "model/surface.h"
#include "plot/colour_scale.h"
#include "plot/contours.h"
#include "plot/picture_text.h"

namespace meresszim {
namespace {

constexpr int kContourLevels = 8;
// The most places along a contour line tried for its label.
constexpr std::size_t kLabelCandidates = 80;
// How many rings of places around a mark are tried for its label, each a label's height further.
constexpr int kMarkLabelRings = 4;

QString Elided(const QFont& font, const QString& text, double width) {
  return QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, width);
}

QRectF BoxAround(QPointF centre, QSizeF size) {
  return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

// Whether boxes that follow each other along an axis keep at least `gap` apart.
bool Uncrowded(const std::vector<QRectF>& boxes, double gap) {
  for (std::size_t k = 1; k < boxes.size(); ++k) {
    if (Overlap(boxes[k - 1].adjusted(-gap, -gap, gap, gap), boxes[k])) return false;
  }
  return true;
}

class LayoutBuilder {
 public:
  LayoutBuilder(const ModelState& state, const SurfacePicture& picture)
      : state_(state),
        picture_(picture),
        layout_{SurfaceFrame(state, picture.size), {}, {}, {}, {}, {}, {}, {}, {}, {}},
        frame_(layout_.frame),
        m_(frame_.Metrics()),
        fonts_(frame_.Fonts()),
        inside_(frame_.PlotArea().adjusted(m_.line, m_.line, -m_.line, -m_.line)),
        labelRoom_(inside_) {}

  SurfaceLayout Build() {
    AddTitle();
    AddAxes();
    if (frame_.IsLineChart()) {
      AddCurve();
      if (frame_.HasNoValueArea()) AddNoValueLegend(frame_.PlotArea().right() + m_.barGap);
    } else {
      AddScale();
      AddContours();
    }
    AddDots();
    AddMarks();
    for (const ContourLine& line : layout_.contours) AddContourLabel(line);
    return std::move(layout_);
  }

 private:
  PlacedText& AddText(TextRole role, const QString& text, const QFont& font, QRectF box) {
    layout_.texts.push_back({role, text, font, box});
    return layout_.texts.back();
  }

  // The size of a label on a pale box: the text with a little room around it.
  QSizeF LabelSize(const QString& text) const {
    const QSizeF size = TextSize(fonts_.label, text);
    return {size.width() + 2 * m_.labelPad, size.height() + 2 * m_.line};
  }

  void AddTitle() {
    const double width = picture_.size.width() - 2 * m_.pad;
    const QString title = Elided(fonts_.title, PictureTitle(picture_), width);
    const QSizeF titleSize = TextSize(fonts_.title, title);
    const double centre = picture_.size.width() / 2.0;
    AddText(TextRole::Title, title, fonts_.title,
            QRectF(centre - titleSize.width() / 2, m_.pad, titleSize.width(), titleSize.height()));
    const QString subtitle = QStringLiteral("a mért érték hiba nélkül");
    const QSizeF subtitleSize = TextSize(fonts_.subtitle, subtitle);
    AddText(TextRole::Subtitle, subtitle, fonts_.subtitle,
            QRectF(centre - subtitleSize.width() / 2, m_.pad + titleSize.height() + m_.textGap,
                   subtitleSize.width(), subtitleSize.height()));
  }

  // The labels of the first choice of round values whose labels keep apart; `boxOf` places the
  // label of a value, `tickOf` its tick mark.
  template <typename BoxOf, typename TickOf>
  void AddTicks(TextRole role, double low, double high, BoxOf boxOf, TickOf tickOf) {
    const auto choices = TickChoices(low, high);
    for (const auto& values : choices) {
      std::vector<QRectF> boxes;
      for (double value : values) boxes.push_back(boxOf(value, AxisNumber(value)));
      if (!Uncrowded(boxes, m_.textGap) && &values != &choices.back()) continue;
      for (double value : values) {
        AddText(role, AxisNumber(value), fonts_.tick, boxOf(value, AxisNumber(value)));
        layout_.tickMarks.push_back(tickOf(value));
      }
      return;
    }
  }

  void AddAxes() {
    const QRectF& area = frame_.PlotArea();
    const auto sizeOf = [&](const QString& text) { return TextSize(fonts_.tick, text); };
    AddTicks(
        TextRole::TickLabel, frame_.HorizontalLow(), frame_.HorizontalHigh(),
        [&](double a, const QString& text) {
          const double x = frame_.PixelOf(a, frame_.VerticalLow()).x();
          const QSizeF size = sizeOf(text);
          return QRectF(x - size.width() / 2, area.bottom() + m_.tickLength + m_.textGap,
                        size.width(), size.height());
        },
        [&](double a) {
          const double x = frame_.PixelOf(a, frame_.VerticalLow()).x();
          return QLineF(x, area.bottom(), x, area.bottom() + m_.tickLength);
        });
    AddTicks(
        TextRole::TickLabel, frame_.VerticalLow(), frame_.VerticalHigh(),
        [&](double v, const QString& text) {
          const double y = frame_.PixelOf(frame_.HorizontalLow(), v).y();
          const QSizeF size = sizeOf(text);
          return QRectF(area.left() - m_.tickLength - 3 * m_.scale - size.width(),
                        y - size.height() / 2, size.width(), size.height());
        },
        [&](double v) {
          const double y = frame_.PixelOf(frame_.HorizontalLow(), v).y();
          return QLineF(area.left() - m_.tickLength, y, area.left(), y);
        });
    AddAxisTitles();
  }

  QString AxisTitle(std::int16_t factor) const {
    const auto i = static_cast<std::size_t>(factor - 1);
    const auto [low, high] = std::minmax(state_.FactorMin[i], state_.FactorMax[i]);
    return QStringLiteral("X%1 (%2 … %3)").arg(factor).arg(AxisNumber(low), AxisNumber(high));
  }

  void AddAxisTitles() {
    const QRectF& area = frame_.PlotArea();
    const QString horizontal = Elided(fonts_.axisTitle, AxisTitle(state_.FactorA), area.width());
    const QSizeF hSize = TextSize(fonts_.axisTitle, horizontal);
    const double tickHeight = TextSize(fonts_.tick, QStringLiteral("0")).height();
    AddText(TextRole::AxisTitle, horizontal, fonts_.axisTitle,
            QRectF(area.center().x() - hSize.width() / 2,
                   area.bottom() + m_.tickLength + m_.textGap + tickHeight + m_.titleGap,
                   hSize.width(), hSize.height()));
    const QString vertical =
        Elided(fonts_.axisTitle,
               frame_.IsLineChart() ? QStringLiteral("mért érték") : AxisTitle(state_.FactorB),
               area.height());
    const QSizeF vSize = TextSize(fonts_.axisTitle, vertical);
    AddText(TextRole::AxisTitle, vertical, fonts_.axisTitle,
            QRectF(m_.pad, area.center().y() - vSize.width() / 2, vSize.height(), vSize.width()))
        .vertical = true;
  }

  void AddScale() {
    const QRectF& area = frame_.PlotArea();
    const double textHeight = TextSize(fonts_.tick, QStringLiteral("0")).height();
    // The grey entry sits below the bar, a line's height apart, so that no label of the bar
    // reaches it.
    const double legendRoom = frame_.HasNoValueArea() ? 2 * textHeight : 0;
    const QRectF bar(area.right() + m_.barGap, area.top(), m_.barWidth, area.height() - legendRoom);
    layout_.scaleBar = bar;
    const double low = frame_.ValueLow();
    const double high = frame_.ValueHigh();
    const auto yOf = [&](double value) {
      return bar.bottom() - (value - low) / (high - low) * bar.height();
    };
    AddTicks(
        TextRole::ScaleLabel, low, high,
        [&](double value, const QString& text) {
          const QSizeF size = TextSize(fonts_.tick, text);
          return QRectF(bar.right() + m_.tickLength + m_.textGap, yOf(value) - size.height() / 2,
                        size.width(), size.height());
        },
        [&](double value) {
          return QLineF(bar.right(), yOf(value), bar.right() + m_.tickLength, yOf(value));
        });
    if (frame_.HasNoValueArea()) AddNoValueLegend(bar.left());
  }

  // The grey entry at the foot of the plot's right side, its swatch as wide as the scale bar.
  void AddNoValueLegend(double left) {
    const double textHeight = TextSize(fonts_.tick, QStringLiteral("0")).height();
    layout_.noValueSwatch =
        QRectF(left, frame_.PlotArea().bottom() - textHeight, m_.barWidth, textHeight);
    const QSizeF size = TextSize(fonts_.tick, kNoValueText);
    AddText(TextRole::Legend, kNoValueText, fonts_.tick,
            QRectF(layout_.noValueSwatch.right() + 6 * m_.scale, layout_.noValueSwatch.top(),
                   size.width(), size.height()));
  }

  void AddContours() {
    const SampleGrid& grid = frame_.Grid();
    for (double level : RoundValues(frame_.ValueLow(), frame_.ValueHigh(), kContourLevels)) {
      ContourLine line{level, {}};
      for (const QLineF& segment : ContourSegments(grid, level)) {
        line.segments.emplace_back(frame_.GridPixel(segment.p1()), frame_.GridPixel(segment.p2()));
      }
      if (!line.segments.empty()) layout_.contours.push_back(std::move(line));
    }
  }

  // The point of the curve over a, its value kept within the vertical axis.
  QPointF CurvePoint(double a, double value) const {
    return frame_.PixelOf(a, std::clamp(value, frame_.VerticalLow(), frame_.VerticalHigh()));
  }

  // The grey band over sample k, which has no value, joined to the band before it when the
  // sample before had none either.
  void AddNoValueSample(int k, bool joined) {
    const double half =
        (frame_.HorizontalHigh() - frame_.HorizontalLow()) / SurfaceFrame::kCurveSamples / 2;
    const double left = std::max(frame_.HorizontalLow(), frame_.CurveSample(k) - half);
    const double right = std::min(frame_.HorizontalHigh(), frame_.CurveSample(k) + half);
    const QRectF& area = frame_.PlotArea();
    const QRectF band(QPointF(frame_.PixelOf(left, 0).x(), area.top()),
                      QPointF(frame_.PixelOf(right, 0).x(), area.bottom()));
    if (joined) {
      layout_.noValueBands.back() |= band;
    } else {
      layout_.noValueBands.push_back(band);
    }
  }

  void AddCurve() {
    bool running = false;  // whether the last sample began or continued a run of the curve
    int piece = 0;         // the piece of the surface that run is on
    for (int k = 0; k <= SurfaceFrame::kCurveSamples; ++k) {
      const double a = frame_.CurveSample(k);
      const double value = MeasuredAt(state_, a, a);
      if (!std::isfinite(value)) {
        AddNoValueSample(k, k > 0 && !running);
        running = false;
        continue;
      }
      const int here = SurfacePieceAt(state_, a, a);
      if (!running || piece != here) layout_.curve.emplace_back();
      running = true;
      piece = here;
      // Beyond the axis the curve runs on to outside the plot, where the frame cuts it off.
      const double room = frame_.VerticalHigh() - frame_.VerticalLow();
      layout_.curve.back() << frame_.PixelOf(
          a, std::clamp(value, frame_.VerticalLow() - room, frame_.VerticalHigh() + room));
    }
  }

  QPointF PlaceOnPicture(double a, double b) const {
    if (!frame_.IsLineChart()) return frame_.PixelOf(a, b);
    return CurvePoint(a, MeasuredAt(state_, a, a));
  }

  void AddDots() {
    const double reach = m_.dotRadius + m_.line;
    for (const auto& [a, b] : picture_.points) {
      if (!HasPlaceOnPicture(state_, a, b)) continue;  // no NaN reaches the painter
      const QPointF at = PlaceOnPicture(a, b);
      layout_.dots.push_back(at);
      labelRoom_.Take(BoxAround(at, QSizeF(2 * reach, 2 * reach)));
    }
  }

  PlacedMark Mark(const SurfacePoint& point, const QColor& fill, bool up) const {
    PlacedMark mark{PlaceOnPicture(point.a, point.b), m_.markSize, up, fill, 1.2 * m_.scale};
    const QRectF extent = mark.Extent();
    mark.centre += QPointF(std::max(0.0, inside_.left() - extent.left()) -
                               std::max(0.0, extent.right() - inside_.right()),
                           std::max(0.0, inside_.top() - extent.top()) -
                               std::max(0.0, extent.bottom() - inside_.bottom()));
    return mark;
  }

  // Places for a mark's label, nearest first: beside the mark, the side towards the middle of
  // the plot first, then above and below it; then the same a label's height further out each
  // time, so that a mark in a corner among cases' dots still finds room.
  std::vector<QRectF> MarkLabelPlaces(const PlacedMark& mark, QSizeF size) const {
    const QRectF extent = mark.Extent();
    const double first = mark.centre.x() > frame_.PlotArea().center().x() ? -1 : 1;
    std::vector<QRectF> places;
    for (int ring = 0; ring < kMarkLabelRings; ++ring) {
      const double gap = 4 * m_.scale + ring * size.height();
      for (double side : {first, -first}) {
        const double x = side > 0 ? extent.right() + gap : extent.left() - gap - size.width();
        for (int k : {0, 1, -1, 2, -2, 3, -3, 4, -4}) {
          places.emplace_back(x, mark.centre.y() - size.height() / 2 + k * size.height() / 2,
                              size.width(), size.height());
        }
      }
      for (double y : {extent.top() - gap - size.height(), extent.bottom() + gap}) {
        for (int k : {0, 1, -1, 2, -2, 3, -3, 4, -4}) {
          places.emplace_back(mark.centre.x() - size.width() / 2 + k * size.width() / 4, y,
                              size.width(), size.height());
        }
      }
    }
    return places;
  }

  // The nearest place for the label that covers nothing: no other label, no mark and no dot.
  std::optional<QRectF> MarkLabelPlace(const PlacedMark& mark, QSizeF size) const {
    for (const QRectF& place : MarkLabelPlaces(mark, size)) {
      if (labelRoom_.Fits(place)) return place;
    }
    return std::nullopt;
  }

  struct Extreme {
    SurfacePoint point;
    QColor fill;
    bool up;
    QString name;
  };

  std::vector<Extreme> Extremes() const {
    const MeasuredExtremes extremes = FindMeasuredExtremes(state_);
    std::vector<Extreme> found;
    if (extremes.largest) {
      found.push_back({*extremes.largest, kLargestMark, true, QStringLiteral("legnagyobb")});
    }
    if (extremes.smallest) {
      found.push_back({*extremes.smallest, kSmallestMark, false, QStringLiteral("legkisebb")});
    }
    return found;
  }

  // Both marks first, so that neither label covers the other mark.
  void AddMarks() {
    const std::vector<Extreme> extremes = Extremes();
    for (const Extreme& extreme : extremes) {
      layout_.marks.push_back(Mark(extreme.point, extreme.fill, extreme.up));
      labelRoom_.Take(layout_.marks.back().Extent());
    }
    for (std::size_t k = 0; k < extremes.size(); ++k) {
      const QString text = QStringLiteral("%1: %2").arg(
          extremes[k].name, AxisNumber(NoErrorValue(state_.TransformKind, extremes[k].point.y)));
      const auto place = MarkLabelPlace(layout_.marks[k], LabelSize(text));
      if (!place) continue;
      AddText(TextRole::MarkLabel, text, fonts_.label, *place).onPaleBox = true;
      labelRoom_.Take(*place);
    }
  }

  bool CrossedByOtherLevels(const QRectF& box, const ContourLine& own) const {
    for (const ContourLine& other : layout_.contours) {
      if (&other == &own) continue;
      for (const QLineF& segment : other.segments) {
        if (Crosses(box, segment)) return true;
      }
    }
    return false;
  }

  // Places on the line for its label, from its middle outwards.
  static std::vector<QPointF> LabelCandidates(const ContourLine& line) {
    std::vector<QPointF> centres;
    QPointF sum;
    for (const QLineF& segment : line.segments) {
      centres.push_back(segment.center());
      sum += centres.back();
    }
    const QPointF middle = sum / static_cast<double>(centres.size());
    std::sort(centres.begin(), centres.end(), [&](QPointF one, QPointF other) {
      return QLineF(middle, one).length() < QLineF(middle, other).length();
    });
    // Spread the tries along the whole line when it has many pieces.
    const std::size_t step = centres.size() / kLabelCandidates + 1;
    std::vector<QPointF> candidates;
    for (std::size_t k = 0; k < centres.size(); k += step) candidates.push_back(centres[k]);
    return candidates;
  }

  // A label on the line where no other line, label, mark or dot is; none when there is no
  // such place.
  void AddContourLabel(const ContourLine& line) {
    const QString text = AxisNumber(line.level);
    const QSizeF size = LabelSize(text);
    for (QPointF centre : LabelCandidates(line)) {
      const QRectF box = BoxAround(centre, size);
      if (!labelRoom_.Fits(box) || CrossedByOtherLevels(box, line)) continue;
      AddText(TextRole::ContourLabel, text, fonts_.label, box).onPaleBox = true;
      labelRoom_.Take(box);
      return;
    }
  }

  const ModelState& state_;
  const SurfacePicture& picture_;
  SurfaceLayout layout_;
  const SurfaceFrame& frame_;
  const SurfaceMetrics& m_;
  const SurfaceFonts& fonts_;
  QRectF inside_;       // the plot within its frame line
  FreeRoom labelRoom_;  // free of labels, marks and dots
};

}  // namespace

QPolygonF PlacedMark::Triangle() const {
  const double tip = pointsUp ? -size : size;
  return QPolygonF({centre + QPointF(0, tip), centre + QPointF(-size, -tip * 0.7),
                    centre + QPointF(size, -tip * 0.7)});
}

QRectF PlacedMark::Extent() const {
  const double half = outline / 2;
  return Triangle().boundingRect().adjusted(-half, -half, half, half);
}

SurfaceLayout LayOutSurface(const ModelState& state, const SurfacePicture& picture) {
  return LayoutBuilder(state, picture).Build();
}

}  // namespace meresszim
