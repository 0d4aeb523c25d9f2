#pragma once
// The factor grid. Its cells are addressed as the program has always addressed them: row 0 is the
// header row, column 0 the header column with the factor labels, row i (1..n) belongs to factor i,
// and column 3 holds the values the user edits. On screen row 0 is the table's horizontal header,
// column 0 its vertical header, and "Faktorok" stands in the corner between them.

#include <QString>

#include "model/model_state.h"

class QTableWidget;

namespace meresszim {

constexpr int kLabelColumn = 0;
constexpr int kMinimumColumn = 1;
constexpr int kMaximumColumn = 2;
constexpr int kValueColumn = 3;

// The grid as designed: four columns, two rows, header look, no editing in place.
void SetUpFactorGrid(QTableWidget& grid);
// Column widths, factorCount + 1 rows, centred header texts.
void LayOutFactorGrid(QTableWidget& grid, int factorCount);
// Row `factor` (1..n): its label and its value, minimum and maximum as number text.
void FillFactorRow(QTableWidget& grid, int factor, const ModelState& model, char decimalSeparator);
// Cell (1, 1) current and alone selected, and the grid focused.
void SelectFirstCell(QTableWidget& grid);

QString FactorGridText(const QTableWidget& grid, int row, int column);
void SetFactorGridText(QTableWidget& grid, int row, int column, const QString& text);

// The current cell in grid coordinates (row 1..n, column 1..3); row 0 when there is none.
int CurrentFactorRow(const QTableWidget& grid);
int CurrentFactorColumn(const QTableWidget& grid);
// Makes (row, column) the current cell, row 1..n and column 1..3.
void SetCurrentFactorCell(QTableWidget& grid, int row, int column);

}  // namespace meresszim
