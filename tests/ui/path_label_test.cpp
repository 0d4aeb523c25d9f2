// Fitting a path into a label's width: the file name stays, the folders give way in the middle.

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "ui/path_label.h"

namespace meresszim {
namespace {

constexpr QChar kEllipsis(0x2026);

// Width measures with the same metrics object that the tests hand to ElidedPath, so each limit
// below is exact to the pixel. The forty letters m make the folder part the long one.
class ElidedPathTest : public ::testing::Test {
 protected:
  int Width(const QString& text) const { return metrics_.horizontalAdvance(text); }

  QFontMetrics metrics_{QFont()};
  const QString name_ = QStringLiteral("/eredmény.sta");
  const QString path_ = QStringLiteral("/home/hallgató/") + QString(40, QLatin1Char('m')) + name_;
};

TEST_F(ElidedPathTest, TextThatFitsStaysWhole) {
  EXPECT_EQ(ElidedPath(path_, metrics_, Width(path_)), path_);
  EXPECT_EQ(ElidedPath(QStringLiteral("Hozzon létre egy fájlt!"), metrics_, 1000),
            QStringLiteral("Hozzon létre egy fájlt!"));
}

TEST_F(ElidedPathTest, FoldersGiveWayInTheMiddleAndTheFileNameStays) {
  // One pixel too few, about half the room, and just enough for "/h…" with the name: even at this
  // narrow limit the cut stays among the folders.
  for (int width :
       {Width(path_) - 1, Width(path_) / 2, Width(name_) + Width(QStringLiteral("/h…"))}) {
    const QString shown = ElidedPath(path_, metrics_, width);
    EXPECT_TRUE(shown.endsWith(name_)) << width << ' ' << shown.toStdString();
    EXPECT_TRUE(shown.contains(kEllipsis)) << width;
    EXPECT_LE(Width(shown), width) << shown.toStdString();
  }
}

TEST_F(ElidedPathTest, NameTooLongEvenAloneIsElidedInItsMiddle) {
  // One pixel short of the name alone, so the cut has to fall inside the name, and its last
  // letters must survive.
  const int width = Width(name_) - 1;
  const QString shown = ElidedPath(path_, metrics_, width);
  EXPECT_TRUE(shown.contains(kEllipsis));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("sta")));
  EXPECT_LE(Width(shown), width);
}

}  // namespace
}  // namespace meresszim
