// meresszim surface, end to end: the picture in the format and size asked, with the cases of
// a file as points and a count of those left out, the refusals, and the failed writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "tests/app/command_run.h"
#include "tests/app/instructor_experiments.h"
#include "tests/series/design_file.h"

namespace meresszim {
namespace {

using testing::RunCommand;

TEST(SurfaceCommand, DrawsThePictureWithThePointsOfAFile) {
  testing::TempFolder folder;
  const std::string points = (folder / "meresek.csv").string();
  testing::WriteDataFile(points, {{"A", "B", "C"}, {{13, 250, 42}, {200, 450, 10}}});
  ASSERT_EQ(RunCommand({"series", points}).status, 0);
  const std::string picture = (folder / "felulet.png").string();
  const auto run = RunCommand({"surface", picture, "--points", points, "--size", "640x480"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Megírva: " + picture + "\n");
  EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), QSize(640, 480));
}

TEST(SurfaceCommand, WritesSvgForAnSvgName) {
  testing::TempFolder folder;
  const std::string picture = (folder / "felulet.svg").string();
  ASSERT_EQ(RunCommand({"surface", picture}).status, 0);
  EXPECT_THAT(testing::ReadBytes(picture), ::testing::HasSubstr("<svg"));
}

TEST(SurfaceCommand, RefusesBadInputWithOneLine) {
  testing::TempFolder folder;
  const std::string picture = (folder / "a.png").string();
  for (const Arguments& args :
       {Arguments{"surface"}, Arguments{"surface", (folder / "a.jpg").string()},
        Arguments{"surface", picture, "--size", "100x100"},
        Arguments{"surface", picture, "--size", "599x450"},
        Arguments{"surface", picture, "--size", "600x449"},
        Arguments{"surface", picture, "--size", "4001x600"},
        Arguments{"surface", picture, "--size", "800"},
        Arguments{"surface", picture, "--size", "800x600x2"},
        Arguments{"surface", picture, "--first-column", "2"},
        Arguments{"surface", picture, "--points", (folder / "none.sta").string()}}) {
    testing::ExpectRefusedWithOneLine(args);
  }
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(SurfaceCommand, NamesTheSmallestReadableSize) {
  testing::TempFolder folder;
  const auto run = RunCommand({"surface", (folder / "a.png").string(), "--size", "500x400"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, ::testing::HasSubstr("600x450"));
  EXPECT_THAT(run.err, ::testing::HasSubstr("500x400"));
  EXPECT_EQ(RunCommand({"surface", (folder / "b.png").string(), "--size", "600x450"}).status, 0);
}

// Cases outside the box and cases whose model factor holds text or nothing are no dots; the
// command says how many were left out and why.
TEST(SurfaceCommand, CountsTheCasesLeftOutOfThePicture) {
  testing::TempFolder folder;
  const std::string points = (folder / "meresek.csv").string();
  testing::WriteBytes(points,
                      "X1,X2,X3\n"
                      "13,250,42\n"
                      "300,250,42\n"
                      "13,500,42\n"
                      "sok,250,42\n"
                      ",250,42\n"
                      "200,450,10\n");
  const std::string picture = (folder / "felulet.png").string();
  const auto run = RunCommand({"surface", picture, "--points", points});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Nem került a képre 4 eset: 2 a tartományon kívül esik, 1 faktorértéke szöveg, 1 "
            "faktorértéke üres.\nMegírva: " +
                picture + "\n");
}

// In a line chart a case where the measured value has none has no place on the curve: it is
// counted as left out, with its reason.
TEST(SurfaceCommand, CountsACaseWithoutAValueOnTheLineChartAsLeftOut) {
  testing::TempFolder folder;
  ModelState state = testing::BuiltInExperiment();
  state.FactorB = state.FactorA;
  const auto i = static_cast<std::size_t>(state.FactorA - 1);
  state.CodedMin[i] = -1;
  state.CodedMax[i] = 1;
  state.Coef = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0.5, 0, 0};  // 1.5 za: no square root below the middle
  state.TransformKind = 3;
  const std::string definition = testing::WriteDefinition(folder, "gyok.def", state);
  const std::string points = (folder / "meresek.csv").string();
  std::vector<std::vector<double>> cases(2, state.FactorValue);
  cases[0][i] = state.FactorMin[i] + (state.FactorMax[i] - state.FactorMin[i]) / 4;
  cases[1][i] = state.FactorMax[i] - (state.FactorMax[i] - state.FactorMin[i]) / 4;
  testing::WriteDataFile(points, {{"X1", "X2", "X3"}, cases});
  const std::string picture = (folder / "felulet.png").string();
  const auto run = RunCommand({"surface", picture, "--definition", definition, "--points", points});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Nem került a képre 1 eset: 1 helyén nincs érték.\nMegírva: " + picture + "\n");
}

// A picture that cannot be written is reported in one Hungarian line, worded as variant words
// the same failure of its file, with status 1.
TEST(SurfaceCommand, WordsAFailedWriteAsVariantDoes) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "mappa.png");
  std::filesystem::create_directory(folder / "mappa.def");
  const struct {
    std::string picture, definition;
  } cases[] = {{(folder / "mappa.png").string(), (folder / "mappa.def").string()},
               {(folder / "nincs" / "a.png").string(), (folder / "nincs" / "a.def").string()}};
  for (const auto& c : cases) {
    const auto surface = RunCommand({"surface", c.picture});
    const auto variant = RunCommand({"variant", c.definition, "--seed", "1"});
    EXPECT_EQ(surface.status, 1);
    EXPECT_EQ(surface.out, "");
    ASSERT_THAT(variant.err, ::testing::HasSubstr(c.definition));
    std::string expected = variant.err;
    expected.replace(expected.find(c.definition), c.definition.size(), c.picture);
    EXPECT_EQ(surface.err, expected);
  }
}

}  // namespace
}  // namespace meresszim
