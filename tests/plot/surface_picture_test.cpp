// The picture of the hidden surface: its size and format, the marks where the answer key puts
// the extremes, the dots of the cases, and where its parts go: at any size every label keeps
// clear of the others, the marks, the frame and the tick labels, and no contour crosses a pole.

#include "plot/surface_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "model/definition.h"
#include "model/surface.h"
#include "plot/colour_scale.h"
#include "plot/gui_application.h"
#include "plot/picture_text.h"

namespace meresszim {
namespace {

ModelState BuiltIn() {
  return LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.').value();
}

// The built-in experiment turned into a bowl whose lowest point lies inside the box: y is
// smallest at coded (1, -0.5), that is X1 = 150, X2 = 315.
ModelState Bowl() {
  ModelState state = BuiltIn();
  state.Coef = {12, 1, 2.3, -0.5, 0, 0, 0, 0, 0, 0, 0, 10};
  state.TransformKind = 0;
  return state;
}

ModelState OneModelFactor() {
  ModelState state = Bowl();
  state.FactorB = 1;
  return state;
}

// The model factors coded -1 … 1, and y = za + zb / 2 + shift: a plane through the box.
ModelState Plane(std::int16_t kind, double shift) {
  ModelState state = BuiltIn();
  for (std::int16_t factor : {state.FactorA, state.FactorB}) {
    state.CodedMin[static_cast<std::size_t>(factor - 1)] = -1;
    state.CodedMax[static_cast<std::size_t>(factor - 1)] = 1;
  }
  state.Coef = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0.5, 0, shift};
  state.TransformKind = kind;
  return state;
}

// The reciprocal of a plane that passes through 0 in the box: 1/y jumps through infinity along
// a line, and its contours crowd on either side.
ModelState Pole() { return Plane(1, 0.1); }

// The square root of a plane that is negative in part of the box: no value there.
ModelState NoValueInPart() { return Plane(3, 0); }

// Its line chart: 1.5 za has no square root on the lower half of the axis.
ModelState NoValueOnOneModelFactor() {
  ModelState state = NoValueInPart();
  state.FactorB = state.FactorA;
  return state;
}

ModelState PoleOnOneModelFactor() {
  ModelState state = Pole();
  state.FactorB = state.FactorA;
  return state;
}

// A case at every step of a 9×9 grid over the box, as a class's files might fill it.
std::vector<std::pair<double, double>> ManyCases(const ModelState& state) {
  std::vector<std::pair<double, double>> cases;
  const auto a = static_cast<std::size_t>(state.FactorA - 1);
  const auto b = static_cast<std::size_t>(state.FactorB - 1);
  for (int i = 0; i <= 8; ++i) {
    for (int j = 0; j <= 8; ++j) {
      cases.emplace_back(state.FactorMin[a] + (state.FactorMax[a] - state.FactorMin[a]) * i / 8,
                         state.FactorMin[b] + (state.FactorMax[b] - state.FactorMin[b]) * j / 8);
    }
  }
  return cases;
}

QImage Drawn(const ModelState& state, const SurfacePicture& picture) {
  const std::string bytes = DrawSurfacePicture(state, picture, PictureFormat::Png);
  return QImage::fromData(QByteArray::fromStdString(bytes), "PNG");
}

QColor PixelAt(const QImage& image, QPointF at) {
  return image.pixelColor(static_cast<int>(std::floor(at.x())),
                          static_cast<int>(std::floor(at.y())));
}

class SurfacePictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

TEST_F(SurfacePictureTest, HasTheSizeAsked) {
  const QImage image = Drawn(BuiltIn(), {"beépített kísérlet", {}, QSize(640, 480)});
  EXPECT_EQ(image.size(), QSize(640, 480));
}

TEST_F(SurfacePictureTest, IsSvgWhenAsked) {
  const std::string svg =
      DrawSurfacePicture(BuiltIn(), {"x", {}, QSize(600, 450)}, PictureFormat::Svg);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"600"), std::string::npos);
}

struct MarkCase {
  const char* name;
  ModelState state;
  // Names the case in test output.
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class MarksTest : public SurfacePictureTest, public ::testing::WithParamInterface<MarkCase> {};

// The marks stand where the answer key places the extremes: in corners for the built-in
// experiment, inside the box for the bowl, on the curve for one model factor. A mark at a place
// on the frame is moved just inside the plot, less than twice its size away.
TEST_P(MarksTest, StandWhereTheKeyPutsTheExtremes) {
  const ModelState& state = GetParam().state;
  const SurfacePicture picture{"x", {}, QSize(800, 600)};
  const QImage image = Drawn(state, picture);
  const SurfaceLayout layout = LayOutSurface(state, picture);
  const SurfaceFrame& frame = layout.frame;
  const MeasuredExtremes extremes = FindMeasuredExtremes(state);
  const auto pixel = [&](const SurfacePoint& point) {
    if (!frame.IsLineChart()) return frame.PixelOf(point.a, point.b);
    return frame.PixelOf(point.a, NoErrorValue(state.TransformKind, point.y));
  };
  ASSERT_EQ(layout.marks.size(), 2u);
  const std::pair<const PlacedMark&, QPointF> marks[] = {
      {layout.marks[0], pixel(*extremes.largest)}, {layout.marks[1], pixel(*extremes.smallest)}};
  for (const auto& [mark, place] : marks) {
    EXPECT_EQ(PixelAt(image, mark.centre), mark.fill);
    EXPECT_LT(QLineF(mark.centre, place).length(), 2 * mark.size);
    EXPECT_TRUE(frame.PlotArea().contains(mark.Extent()));
    if (frame.PlotArea().adjusted(20, 20, -20, -20).contains(place)) {
      EXPECT_EQ(PixelAt(image, place), mark.fill);
    }
  }
  EXPECT_EQ(layout.marks[0].fill, kLargestMark);
  EXPECT_EQ(layout.marks[1].fill, kSmallestMark);
}

INSTANTIATE_TEST_SUITE_P(Experiments, MarksTest,
                         ::testing::Values(MarkCase{"BuiltIn", BuiltIn()}, MarkCase{"Bowl", Bowl()},
                                           MarkCase{"OneModelFactor", OneModelFactor()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfacePictureTest, TheBowlsLowestPlaceIsInsideTheBox) {
  const auto smallest = FindMeasuredExtremes(Bowl()).smallest;
  EXPECT_NEAR(smallest->a, 150, 1e-9);
  EXPECT_NEAR(smallest->b, 315, 1e-9);
}

TEST_F(SurfacePictureTest, ShowsEachCaseAsADot) {
  const ModelState state = BuiltIn();
  const QImage image = Drawn(state, {"x", {{60, 400}, {180, 260}}, QSize(800, 600)});
  const SurfaceFrame frame(state, QSize(800, 600));
  EXPECT_EQ(PixelAt(image, frame.PixelOf(60, 400)), QColor(Qt::black));
  EXPECT_EQ(PixelAt(image, frame.PixelOf(180, 260)), QColor(Qt::black));
  EXPECT_NE(PixelAt(image, frame.PixelOf(100, 300)), QColor(Qt::black));
}

// Text, marks, dots and lines at 4000×3000 are five times as large as at 800×600.
TEST_F(SurfacePictureTest, GrowsWithThePicture) {
  const ModelState state = BuiltIn();
  const SurfaceLayout small = LayOutSurface(state, {"x", {{60, 400}}, QSize(800, 600)});
  const SurfaceLayout large = LayOutSurface(state, {"x", {{60, 400}}, QSize(4000, 3000)});
  ASSERT_EQ(small.texts.size(), large.texts.size());
  for (std::size_t k = 0; k < small.texts.size(); ++k) {
    EXPECT_EQ(large.texts[k].font.pixelSize(), 5 * small.texts[k].font.pixelSize())
        << small.texts[k].text.toStdString();
  }
  EXPECT_DOUBLE_EQ(large.marks[0].size, 5 * small.marks[0].size);
  EXPECT_DOUBLE_EQ(large.frame.Metrics().dotRadius, 5 * small.frame.Metrics().dotRadius);
  EXPECT_DOUBLE_EQ(large.frame.Metrics().line, 5 * small.frame.Metrics().line);
  EXPECT_GT(large.frame.PlotArea().width(), 4.5 * small.frame.PlotArea().width());
}

struct LayoutCase {
  const char* name;
  ModelState state;
  bool withCases = false;
  std::string title = "beépített kísérlet";
  // Names the case in test output.
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

std::string SizeName(QSize size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

class LayoutTest : public SurfacePictureTest,
                   public ::testing::WithParamInterface<std::tuple<LayoutCase, QSize>> {
 protected:
  SurfaceLayout Layout() const {
    const auto& [c, size] = GetParam();
    SurfacePicture picture{c.title, {}, size};
    if (c.withCases) picture.points = ManyCases(c.state);
    return LayOutSurface(c.state, picture);
  }
};

bool InsideThePlot(TextRole role) {
  return role == TextRole::ContourLabel || role == TextRole::MarkLabel;
}

std::string Named(const PlacedText& text) { return text.text.toStdString(); }

TEST_P(LayoutTest, NoLabelCoversAnotherOrAMark) {
  const SurfaceLayout layout = Layout();
  for (std::size_t i = 0; i < layout.texts.size(); ++i) {
    for (std::size_t j = i + 1; j < layout.texts.size(); ++j) {
      EXPECT_FALSE(Overlap(layout.texts[i].box, layout.texts[j].box))
          << Named(layout.texts[i]) << " / " << Named(layout.texts[j]);
    }
    for (const PlacedMark& mark : layout.marks) {
      EXPECT_FALSE(Overlap(layout.texts[i].box, mark.Extent())) << Named(layout.texts[i]);
    }
  }
}

// Contour and mark labels stay inside the plot, clear of its frame line; every other text stays
// outside it and on the picture.
TEST_P(LayoutTest, LabelsInsideThePlotKeepOffTheFrame) {
  const SurfaceLayout layout = Layout();
  const QRectF& area = layout.frame.PlotArea();
  const double line = layout.frame.Metrics().line;
  const QRectF inside = area.adjusted(line, line, -line, -line);
  const QRectF picture(QPointF(0, 0), QSizeF(std::get<1>(GetParam())));
  for (const PlacedText& text : layout.texts) {
    if (InsideThePlot(text.role)) {
      EXPECT_TRUE(inside.contains(text.box)) << Named(text);
    } else {
      EXPECT_FALSE(Overlap(text.box, area.adjusted(-line, -line, line, line))) << Named(text);
      EXPECT_TRUE(picture.contains(text.box)) << Named(text);
    }
  }
  for (const PlacedMark& mark : layout.marks) EXPECT_TRUE(area.contains(mark.Extent()));
  for (const QLineF& tick : layout.tickMarks) {
    for (const PlacedText& text : layout.texts)
      EXPECT_FALSE(Crosses(text.box, tick)) << Named(text);
  }
}

// A contour label sits on its own line, where no other line runs and no case's dot lies.
TEST_P(LayoutTest, ContourLabelsSitOnTheirOwnLineWhereItIsFree) {
  const SurfaceLayout layout = Layout();
  const double reach = layout.frame.Metrics().dotRadius;
  for (const PlacedText& text : layout.texts) {
    if (text.role != TextRole::ContourLabel) continue;
    for (const ContourLine& line : layout.contours) {
      const bool own = AxisNumber(line.level) == text.text;
      const bool crosses = std::any_of(line.segments.begin(), line.segments.end(),
                                       [&](const QLineF& s) { return Crosses(text.box, s); });
      EXPECT_EQ(crosses, own) << Named(text) << " and the line at " << line.level;
    }
    for (const QPointF& dot : layout.dots) {
      EXPECT_FALSE(text.box.adjusted(-reach, -reach, reach, reach).contains(dot)) << Named(text);
    }
  }
}

// Whether the box covers any of the disc of a dot drawn at `centre`.
bool CoversDot(const QRectF& box, QPointF centre, double radius) {
  const double dx = std::max({box.left() - centre.x(), 0.0, centre.x() - box.right()});
  const double dy = std::max({box.top() - centre.y(), 0.0, centre.y() - box.bottom()});
  return dx * dx + dy * dy < radius * radius;
}

// The dot as painted: its disc and the white rim around it.
double DotReach(const SurfaceLayout& layout) {
  return layout.frame.Metrics().dotRadius + 0.75 * layout.frame.Metrics().line;
}

// No label covers a case's dot, however many cases crowd the plot.
TEST_P(LayoutTest, NoLabelCoversADot) {
  const SurfaceLayout layout = Layout();
  for (const PlacedText& text : layout.texts) {
    for (const QPointF& dot : layout.dots) {
      EXPECT_FALSE(CoversDot(text.box, dot, DotReach(layout))) << Named(text);
    }
  }
}

const LayoutCase kLayoutCases[] = {
    {"BuiltIn", BuiltIn(), true},
    {"Bowl", Bowl()},
    {"OneModelFactor", OneModelFactor(), true},
    {"Pole", Pole(), true},
    {"NoValueInPart", NoValueInPart()},
    {"NoValueOnOneModelFactor", NoValueOnOneModelFactor(), true},
    {"LongTitle", BuiltIn(), false, std::string(300, 'k') + ".def"},
};

INSTANTIATE_TEST_SUITE_P(ExperimentsAndSizes, LayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kLayoutCases),
                                            ::testing::Values(QSize(600, 450), QSize(800, 600),
                                                              QSize(4000, 3000), QSize(1600, 450),
                                                              QSize(600, 1200))),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  SizeName(std::get<1>(info.param));
                         });

// Today's built-in picture: its largest value sits in the lower right corner, beside the tick
// labels of both axes.
TEST_F(SurfacePictureTest, TheCornerMarksLabelStaysInsideThePlot) {
  const SurfaceLayout layout = LayOutSurface(BuiltIn(), {"x", {}, QSize(800, 560)});
  const auto label = std::find_if(layout.texts.begin(), layout.texts.end(), [](const auto& text) {
    return text.text.startsWith(QStringLiteral("legnagyobb"));
  });
  ASSERT_NE(label, layout.texts.end());
  EXPECT_TRUE(layout.frame.PlotArea().contains(label->box));
}

// Two cases beside the smallest value's mark in its corner: the label finds room that covers
// neither dot, at the sizes where it once covered one.
TEST_F(SurfacePictureTest, AMarksLabelInACornerKeepsOffTheCasesBesideIt) {
  const std::pair<QSize, std::vector<std::pair<double, double>>> pictures[] = {
      {QSize(800, 600), {{41.8343, 474.033}, {0.910759, 445.032}}},
      {QSize(1024, 768), {{198.002, 442.32}, {38.28, 474.643}}}};
  for (const auto& [size, points] : pictures) {
    const SurfaceLayout layout = LayOutSurface(BuiltIn(), {"x", points, size});
    const auto label = std::find_if(layout.texts.begin(), layout.texts.end(), [](const auto& text) {
      return text.text.startsWith(QStringLiteral("legkisebb"));
    });
    ASSERT_NE(label, layout.texts.end()) << SizeName(size);
    for (const QPointF& dot : layout.dots) {
      EXPECT_FALSE(CoversDot(label->box, dot, DotReach(layout))) << SizeName(size);
    }
  }
}

// The grey where the measurement has no value gets an entry below the colour scale; a surface
// with a value everywhere has none.
TEST_F(SurfacePictureTest, TheGreyAreaHasALegendEntry) {
  const SurfacePicture picture{"x", {}, QSize(800, 600)};
  const SurfaceLayout layout = LayOutSurface(NoValueInPart(), picture);
  ASSERT_FALSE(layout.noValueSwatch.isEmpty());
  EXPECT_GT(layout.noValueSwatch.top(), layout.scaleBar.bottom());
  const auto legend = std::find_if(layout.texts.begin(), layout.texts.end(),
                                   [](const auto& text) { return text.role == TextRole::Legend; });
  ASSERT_NE(legend, layout.texts.end());
  EXPECT_EQ(legend->text, QStringLiteral("nincs érték"));
  const QImage image = Drawn(NoValueInPart(), picture);
  EXPECT_EQ(PixelAt(image, layout.noValueSwatch.center()), ColourScale(0, 1).ColourOf(NAN));
  EXPECT_EQ(PixelAt(image, layout.frame.PixelOf(layout.frame.HorizontalLow() + 10,
                                                layout.frame.VerticalLow() + 10)),
            ColourScale(0, 1).ColourOf(NAN));

  const SurfaceLayout everywhere = LayOutSurface(BuiltIn(), picture);
  EXPECT_TRUE(everywhere.noValueSwatch.isEmpty());
  EXPECT_TRUE(std::none_of(everywhere.texts.begin(), everywhere.texts.end(),
                           [](const auto& text) { return text.role == TextRole::Legend; }));
}

int paintWarnings = 0;
void CountWarning(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtWarningMsg) ++paintWarnings;
}

// The line chart's part without a value is grey over the plot's height, with the legend entry,
// as in the plane; a case there has no place on the curve, so it is no dot, and nothing without
// a number reaches the painter, which would warn of each such case.
TEST_F(SurfacePictureTest, TheLineChartsPartWithoutAValueIsGreyWithALegendEntry) {
  const ModelState state = NoValueOnOneModelFactor();
  const auto i = static_cast<std::size_t>(state.FactorA - 1);
  const double without = state.FactorMin[i] + (state.FactorMax[i] - state.FactorMin[i]) / 4;
  const double with = state.FactorMax[i] - (state.FactorMax[i] - state.FactorMin[i]) / 4;
  const SurfacePicture picture{"x", {{without, without}, {with, with}}, QSize(800, 600)};
  const SurfaceLayout layout = LayOutSurface(state, picture);
  ASSERT_FALSE(layout.noValueSwatch.isEmpty());
  EXPECT_TRUE(std::any_of(layout.texts.begin(), layout.texts.end(), [](const auto& text) {
    return text.role == TextRole::Legend && text.text == QStringLiteral("nincs érték");
  }));
  EXPECT_EQ(layout.dots.size(), 1u);

  paintWarnings = 0;
  const QtMessageHandler previous = qInstallMessageHandler(CountWarning);
  const QImage image = Drawn(state, picture);
  qInstallMessageHandler(previous);
  EXPECT_EQ(paintWarnings, 0);
  const QColor grey = ColourScale(0, 1).ColourOf(NAN);
  const double middle = (layout.frame.VerticalLow() + layout.frame.VerticalHigh()) / 2;
  EXPECT_EQ(PixelAt(image, layout.noValueSwatch.center()), grey);
  EXPECT_EQ(PixelAt(image, layout.frame.PixelOf(without, middle)), grey);
  EXPECT_NE(PixelAt(image, layout.frame.PixelOf(with, layout.frame.VerticalHigh())), grey);
}

// Where the reciprocal jumps through infinity, no contour runs from one side to the other, and
// the line chart's curve breaks.
TEST_F(SurfacePictureTest, NothingIsDrawnAcrossAPole) {
  const SurfaceLayout plane = LayOutSurface(Pole(), {"x", {}, QSize(800, 600)});
  const SurfaceFrame& frame = plane.frame;
  const auto side = [&](QPointF pixel) {
    const auto [a, b] = frame.PlaceOf(pixel);
    return ModelValueAt(Pole(), a, b) < 0;
  };
  std::size_t segments = 0;
  for (const ContourLine& line : plane.contours) {
    for (const QLineF& segment : line.segments) {
      EXPECT_EQ(side(segment.p1()), side(segment.p2())) << "level " << line.level;
      ++segments;
    }
  }
  EXPECT_GT(segments, 100u);

  const SurfaceLayout chart = LayOutSurface(PoleOnOneModelFactor(), {"x", {}, QSize(800, 600)});
  const auto negative = [&](QPointF pixel) {
    const double a = chart.frame.PlaceOf(pixel).first;
    return ModelValueAt(PoleOnOneModelFactor(), a, a) < 0;
  };
  ASSERT_EQ(chart.curve.size(), 2u);
  for (const QPolygonF& piece : chart.curve) {
    for (const QPointF& point : piece) EXPECT_EQ(negative(point), negative(piece.first()));
  }
}

}  // namespace
}  // namespace meresszim
