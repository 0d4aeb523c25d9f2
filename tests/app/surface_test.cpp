// meresszim surface, end to end: the picture in the format and size asked, with the cases of
// a file as points, and the refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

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
  const auto run = RunCommand({"surface", picture, "--points", points, "--size", "640x400"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Megírva: " + picture + "\n");
  EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), QSize(640, 400));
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
        Arguments{"surface", picture, "--size", "800"},
        Arguments{"surface", picture, "--first-column", "2"},
        Arguments{"surface", picture, "--points", (folder / "none.sta").string()}}) {
    testing::ExpectRefusedWithOneLine(args);
  }
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace meresszim
