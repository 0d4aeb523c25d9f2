// The picture of the hidden surface: its size and format, the marks where the answer key puts
// the extremes, and the dots of the cases.

#include "plot/surface_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "model/definition.h"
#include "model/surface.h"
#include "plot/gui_application.h"
#include "tests/datafile/datafile_test_support.h"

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

class SurfacePictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }

  QImage Drawn(const ModelState& state, const SurfacePicture& picture) {
    const std::string path = folder_.File("surface.png");
    EXPECT_EQ(WriteSurfacePicture(state, picture, path), "");
    return QImage(QString::fromStdString(path));
  }

  testing::TempFolder folder_;
};

QColor PixelAt(const QImage& image, QPointF at) {
  return image.pixelColor(static_cast<int>(std::floor(at.x())),
                          static_cast<int>(std::floor(at.y())));
}

TEST_F(SurfacePictureTest, HasTheSizeAsked) {
  const QImage image = Drawn(BuiltIn(), {"beépített kísérlet", {}, QSize(640, 480)});
  EXPECT_EQ(image.size(), QSize(640, 480));
}

TEST_F(SurfacePictureTest, IsWrittenAsSvgWhenTheNameSaysSo) {
  const std::string path = folder_.File("surface.svg");
  ASSERT_EQ(WriteSurfacePicture(BuiltIn(), {"x", {}, QSize(500, 400)}, path), "");
  const std::string svg = testing::ReadBytes(path);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"500"), std::string::npos);
}

TEST_F(SurfacePictureTest, FailsWithAReasonWhenTheFileCannotBeWritten) {
  const std::string failure =
      WriteSurfacePicture(BuiltIn(), {"x", {}, QSize(300, 300)}, "/nonexistent/a.png");
  EXPECT_NE(failure.find("/nonexistent/a.png"), std::string::npos);
}

struct MarkCase {
  const char* name;
  ModelState state;
  // Names the case in test output.
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class MarksTest : public SurfacePictureTest, public ::testing::WithParamInterface<MarkCase> {};

// The marks stand where the answer key places the extremes: in corners for the built-in
// experiment, inside the box for the bowl, on the curve for one model factor.
TEST_P(MarksTest, StandWhereTheKeyPutsTheExtremes) {
  const ModelState& state = GetParam().state;
  const QSize size(800, 600);
  const QImage image = Drawn(state, {"x", {}, size});
  const SurfaceFrame frame(state, size);
  const MeasuredExtremes extremes = FindMeasuredExtremes(state);
  const auto pixel = [&](const SurfacePoint& point) {
    if (!frame.IsLineChart()) return frame.PixelOf(point.a, point.b);
    return frame.PixelOf(point.a, NoErrorValue(state.TransformKind, point.y));
  };
  EXPECT_EQ(PixelAt(image, pixel(*extremes.largest)), kLargestMark);
  EXPECT_EQ(PixelAt(image, pixel(*extremes.smallest)), kSmallestMark);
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

}  // namespace
}  // namespace meresszim
