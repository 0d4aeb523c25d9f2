#pragma once
// Contour lines of values sampled on a regular grid (marching squares).

#include <QLineF>
#include <vector>

namespace meresszim {

// Values at the grid's nodes: node (i, j), i = 0..columns - 1 along the horizontal axis and
// j = 0..rows - 1 along the vertical one, is values[j * columns + i]. A value that is not finite
// leaves its cells without lines.
struct SampleGrid {
  int columns = 0;
  int rows = 0;
  std::vector<double> values;

  double At(int i, int j) const { return values[static_cast<std::size_t>(j * columns + i)]; }
};

// The pieces of the line where the values equal `level`, in grid coordinates (node (i, j) at
// the point (i, j)).
std::vector<QLineF> ContourSegments(const SampleGrid& grid, double level);

}  // namespace meresszim
