#pragma once
// Contour lines of values sampled on a regular grid (marching squares).

#include <QLineF>
#include <vector>

namespace meresszim {

// Values at the grid's nodes: node (i, j), i = 0..columns - 1 along the horizontal axis and
// j = 0..rows - 1 along the vertical one, is values[j * columns + i]. A value that is not finite
// leaves its cells without lines. `pieces`, when given, says for each node which connected piece
// of the surface it lies on: a cell whose corners lie on different pieces (the two sides of a
// pole, where the values jump through infinity) has no lines either.
struct SampleGrid {
  int columns = 0;
  int rows = 0;
  std::vector<double> values;
  std::vector<int> pieces;

  double At(int i, int j) const { return values[Index(i, j)]; }
  int PieceAt(int i, int j) const { return pieces.empty() ? 0 : pieces[Index(i, j)]; }

 private:
  std::size_t Index(int i, int j) const { return static_cast<std::size_t>(j * columns + i); }
};

// The pieces of the line where the values equal `level`, in grid coordinates (node (i, j) at
// the point (i, j)).
std::vector<QLineF> ContourSegments(const SampleGrid& grid, double level);

}  // namespace meresszim
