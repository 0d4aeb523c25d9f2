// Contour lines on a sampled grid: a level between two nodes is crossed once, and never where
// the values jump from one piece of the surface to another (a pole) or have no value.

#include "plot/contours.h"

#include <gtest/gtest.h>

#include <cmath>

namespace meresszim {
namespace {

// One cell whose left nodes hold -10 and whose right nodes hold 10.
SampleGrid SignChangeAcross(std::vector<int> pieces) {
  return {2, 2, {-10, 10, -10, 10}, std::move(pieces)};
}

TEST(ContourSegments, CrossTheCellWhereTheLevelLies) {
  const auto segments = ContourSegments(SignChangeAcross({}), 5);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_DOUBLE_EQ(segments[0].p1().x(), 0.75);
  EXPECT_DOUBLE_EQ(segments[0].p2().x(), 0.75);
}

TEST(ContourSegments, LeaveOutCellsAcrossAPoleOrWithoutAValue) {
  EXPECT_TRUE(ContourSegments(SignChangeAcross({-1, 1, -1, 1}), 5).empty());
  EXPECT_EQ(ContourSegments(SignChangeAcross({1, 1, 1, 1}), 5).size(), 1u);
  EXPECT_TRUE(ContourSegments({2, 2, {-10, NAN, -10, 10}, {}}, 5).empty());
}

}  // namespace
}  // namespace meresszim
