#include "plot/contours.h"

#include <cmath>

namespace meresszim {
namespace {

struct Node {
  QPointF place;
  double value;
  int piece;
};

// Whether the level can run through the cell: every corner has a value, all on one piece.
bool Continuous(const Node (&corners)[4]) {
  for (const Node& corner : corners) {
    if (!std::isfinite(corner.value) || corner.piece != corners[0].piece) return false;
  }
  return true;
}

// Where the level crosses the edge from a to b, when it does.
bool Crossing(const Node& a, const Node& b, double level, QPointF& at) {
  if ((a.value < level) == (b.value < level)) return false;
  const double t = (level - a.value) / (b.value - a.value);
  at = a.place + t * (b.place - a.place);
  return true;
}

}  // namespace

std::vector<QLineF> ContourSegments(const SampleGrid& grid, double level) {
  std::vector<QLineF> segments;
  for (int j = 0; j + 1 < grid.rows; ++j) {
    for (int i = 0; i + 1 < grid.columns; ++i) {
      // The corners in order around the cell, so that its four edges follow each other.
      const Node corners[4] = {
          {QPointF(i, j), grid.At(i, j), grid.PieceAt(i, j)},
          {QPointF(i + 1, j), grid.At(i + 1, j), grid.PieceAt(i + 1, j)},
          {QPointF(i + 1, j + 1), grid.At(i + 1, j + 1), grid.PieceAt(i + 1, j + 1)},
          {QPointF(i, j + 1), grid.At(i, j + 1), grid.PieceAt(i, j + 1)}};
      if (!Continuous(corners)) continue;
      QPointF points[4];
      int count = 0;
      for (int edge = 0; edge < 4; ++edge) {
        if (Crossing(corners[edge], corners[(edge + 1) % 4], level, points[count])) ++count;
      }
      // Two crossings make one piece; four (a saddle) make two.
      for (int k = 0; k + 1 < count; k += 2) segments.emplace_back(points[k], points[k + 1]);
    }
  }
  return segments;
}

}  // namespace meresszim
