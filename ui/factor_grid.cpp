/*
 * Translates the program's cell addresses, where row 0 and column 0 are headers, into a
 * QTableWidget, whose cells count from 0 and whose headers are separate items. Cell (0, 0) has no
 * item at all; CornerCaption, an event filter on the table's corner button, stores and paints its
 * text. SetUpFactorGrid must run first because it creates that object, then LayOutFactorGrid sets
 * the rows, and FillFactorRow fills one row per call. Writing creates a missing item, while
 * reading one gives an empty text.
 */
#include "ui/factor_grid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableWidget>
#include <cmath>

#include "model/number_text.h"
#include "ui/twips.h"

namespace meresszim {
namespace {

constexpr int kRowHeightTwips = 300;
// The header column and three data columns at this share take 92 per cent of the grid's width.
constexpr double kColumnShareOfWidth = 0.23;

// Paints the grid's corner, cell (0, 0), as a header cell with a caption; the table's own corner
// button shows no text.
class CornerCaption final : public QObject {
 public:
  // The corner button becomes the parent and deletes this object. The object name is what Corner
  // searches for, so the two must stay the same.
  explicit CornerCaption(QAbstractButton& corner) : QObject(&corner), corner_(corner) {
    setObjectName(QStringLiteral("CornerCaption"));
    corner.installEventFilter(this);
  }
  QString text() const { return text_; }
  void setText(const QString& text) {
    text_ = text;
    corner_.update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint event is used up here (true is returned below), so the button does not draw its
    // own empty face over the caption.
    if (watched != &corner_ || event->type() != QEvent::Paint) return false;
    QStylePainter painter(&corner_);
    QStyleOptionHeader option;
    option.initFrom(&corner_);
    // The button is disabled so that a click selects nothing; its caption still reads as a header.
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = corner_.rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = text_;
    option.textAlignment = Qt::AlignCenter;
    painter.drawControl(QStyle::CE_Header, option);
    return true;
  }

 private:
  QAbstractButton& corner_;
  QString text_;
};

CornerCaption& Corner(const QTableWidget& grid) {
  // The search goes through all descendants, which it must, as the caption is a child of the
  // button and not of the grid. The result is dereferenced unchecked, so SetUpFactorGrid has to
  // have run.
  return *grid.findChild<CornerCaption*>(QStringLiteral("CornerCaption"));
}

// The item of (row, column) for any cell but the corner; created when it is missing.
QTableWidgetItem* Item(QTableWidget& grid, int row, int column) {
  // Examples: (0, 3) is horizontal header item 2, (2, 0) is vertical header item 1, and (2, 3) is
  // item (1, 2). The corner (0, 0) would ask for header item -1, so callers keep it out.
  if (row == 0) {
    if (!grid.horizontalHeaderItem(column - 1)) {
      grid.setHorizontalHeaderItem(column - 1, new QTableWidgetItem);
    }
    return grid.horizontalHeaderItem(column - 1);
  }
  if (column == 0) {
    if (!grid.verticalHeaderItem(row - 1)) {
      grid.setVerticalHeaderItem(row - 1, new QTableWidgetItem);
    }
    return grid.verticalHeaderItem(row - 1);
  }
  if (!grid.item(row - 1, column - 1)) {
    auto* item = new QTableWidgetItem;
    // Leaving out ItemIsEditable keeps the cell itself read-only; values are typed in the separate
    // Edit box. The table owns the item once it is set.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid.setItem(row - 1, column - 1, item);
  }
  return grid.item(row - 1, column - 1);
}

// The lookup for a const grid: it creates nothing and returns null for a cell never written.
const QTableWidgetItem* ExistingItem(const QTableWidget& grid, int row, int column) {
  if (row == 0) return grid.horizontalHeaderItem(column - 1);
  if (column == 0) return grid.verticalHeaderItem(row - 1);
  return grid.item(row - 1, column - 1);
}

void SetCentredText(QTableWidget& grid, int row, int column, const QString& text) {
  SetFactorGridText(grid, row, column, text);
  // The corner has no item to align; CornerCaption centres its text when painting.
  if (row != 0 || column != 0) Item(grid, row, column)->setTextAlignment(Qt::AlignCenter);
}

}  // namespace

void SetUpFactorGrid(QTableWidget& grid) {
  // Three columns suffice, since column 0 is the vertical header and not a table column.
  grid.setColumnCount(kValueColumn);
  grid.setRowCount(1);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setCornerButtonEnabled(false);
  grid.setTabKeyNavigation(false);  // Tab leaves the grid for the next control
  // Takes the first button found below the table, which is its corner button. Any access to cell
  // (0, 0) needs this object.
  new CornerCaption(*grid.findChild<QAbstractButton*>());
  for (QHeaderView* header : {grid.horizontalHeader(), grid.verticalHeader()}) {
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
  }
  grid.verticalHeader()->setDefaultSectionSize(Px(kRowHeightTwips));
}

void LayOutFactorGrid(QTableWidget& grid, int factorCount) {
  // If Twips gives 5655, the product is 1300.65 and the column becomes 1301 twips wide.
  const int columnTwips =
      static_cast<int>(std::nearbyint(Twips(grid.width()) * kColumnShareOfWidth));
  grid.verticalHeader()->setFixedWidth(Px(columnTwips));
  for (int column = kMinimumColumn; column <= kValueColumn; ++column) {
    grid.setColumnWidth(column - 1, Px(columnTwips));
  }
  // The header row is not counted here. Rows that remain from an earlier layout keep their text
  // until FillFactorRow overwrites them.
  grid.setRowCount(factorCount);
  const QString headers[] = {QStringLiteral("Faktorok"), QStringLiteral("Minimum értéke"),
                             QStringLiteral("Maximum értéke"), QStringLiteral("A faktor értéke")};
  for (int column = kLabelColumn; column <= kValueColumn; ++column) {
    SetCentredText(grid, 0, column, headers[column]);
  }
}

void FillFactorRow(QTableWidget& grid, int factor, const ModelState& model, char decimalSeparator) {
  // Factor 1 reads index 0. The row must already be laid out: outside the row count the table
  // accepts no item, and Item would return null.
  const std::size_t i = static_cast<std::size_t>(factor - 1);
  auto numberText = [decimalSeparator](double value) {
    return QString::fromStdString(NumberText(value, decimalSeparator));
  };
  SetCentredText(grid, factor, kLabelColumn, QStringLiteral("x%1").arg(factor));
  SetFactorGridText(grid, factor, kValueColumn, numberText(model.FactorValue[i]));
  SetFactorGridText(grid, factor, kMinimumColumn, numberText(model.FactorMin[i]));
  SetFactorGridText(grid, factor, kMaximumColumn, numberText(model.FactorMax[i]));
}

void SelectFirstCell(QTableWidget& grid) {
  SetCurrentFactorCell(grid, 1, kMinimumColumn);
  grid.setFocus();
}

QString FactorGridText(const QTableWidget& grid, int row, int column) {
  if (row == 0 && column == 0) return Corner(grid).text();
  const QTableWidgetItem* item = ExistingItem(grid, row, column);
  return item ? item->text() : QString();
}

void SetFactorGridText(QTableWidget& grid, int row, int column, const QString& text) {
  if (row == 0 && column == 0) {
    Corner(grid).setText(text);
  } else {
    Item(grid, row, column)->setText(text);
  }
}

// Qt reports -1 when there is no current cell, which becomes 0 here. The column does the same, so
// a test against kValueColumn fails as it should.
int CurrentFactorRow(const QTableWidget& grid) { return grid.currentRow() + 1; }
int CurrentFactorColumn(const QTableWidget& grid) { return grid.currentColumn() + 1; }

void SetCurrentFactorCell(QTableWidget& grid, int row, int column) {
  grid.setCurrentCell(row - 1, column - 1, QItemSelectionModel::ClearAndSelect);
}

}  // namespace meresszim
