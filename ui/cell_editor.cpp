/*
 * Runs the single Edit box through its cycle: opened over the grid's current cell, moved along
 * with it, and hidden by a commit, by scrolling out of view or by focus returning to the grid.
 * Event filters and signals of the grid, its scroll bars and Edit lead here. No cell is
 * remembered: placing and committing ask the grid for its current cell, so that must not change
 * while the box is open. An accepted value goes into Module1's model as well as the grid.
 */
#include "ui/cell_editor.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include "model/factor_value.h"
#include "model/number_text.h"
#include "ui/factor_grid.h"
#include "ui/form1.h"
#include "ui/messages.h"

namespace meresszim {

// The form becomes the parent and so the owner. Its grid and Edit must already exist, since they
// are used at once.
CellEditor::CellEditor(Form1& form) : QObject(&form), form_(form) {
  form.MSFlexGrid1->installEventFilter(this);
  form.Edit->installEventFilter(this);
  connect(form.MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, &CellEditor::Open);
  connect(form.Edit, &QLineEdit::returnPressed, this, &CellEditor::Commit);
  for (QScrollBar* bar :
       {form.MSFlexGrid1->verticalScrollBar(), form.MSFlexGrid1->horizontalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, &CellEditor::FollowScroll);
  }
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_.MSFlexGrid1) return FilterGridEvent(event);
  if (watched == form_.Edit) return FilterEditEvent(event);
  return false;
}

bool CellEditor::FilterGridEvent(QEvent* event) {
  // Esc merely moves the focus to the grid and relies on this branch to hide the box. Returning
  // false lets the grid handle the focus as usual.
  if (event->type() == QEvent::FocusIn) {
    form_.Edit->hide();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool opens = key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter;
  // In the other columns the key goes on to the grid; in the value column Open uses it up.
  if (!opens || CurrentFactorColumn(*form_.MSFlexGrid1) != kValueColumn) return false;
  Open();
  return true;
}

bool CellEditor::FilterEditEvent(QEvent* event) {
  // Selecting on release rather than on press, since the press itself puts the cursor down and
  // clears a selection.
  if (event->type() == QEvent::MouseButtonRelease) {
    form_.Edit->selectAll();
    return false;
  }
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    form_.MSFlexGrid1->setFocus();
    return true;
  }
  return false;
}

void CellEditor::Open() {
  QTableWidget& grid = *form_.MSFlexGrid1;
  if (CurrentFactorColumn(grid) != kValueColumn) return;
  QLineEdit& edit = *form_.Edit;
  // Scrolling comes first because PlaceOverCurrentCell refuses a cell that is partly out of view.
  // FollowScroll ignores this scrolling while the box is still hidden.
  grid.scrollToItem(grid.currentItem());
  PlaceOverCurrentCell();
  edit.show();
  edit.setText(FactorGridText(grid, CurrentFactorRow(grid), kValueColumn));
  edit.selectAll();
  edit.setFocus();
}

// Lays the editor over the current value cell; false when that cell is not wholly in view.
bool CellEditor::PlaceOverCurrentCell() {
  QTableWidget& grid = *form_.MSFlexGrid1;
  const QRect cell = grid.visualItemRect(grid.currentItem());
  if (!grid.viewport()->rect().contains(cell)) return false;
  // The cell's rectangle is relative to the viewport, but Edit is a child of Frame4, so the corner
  // is converted before use.
  form_.Edit->setGeometry(QRect(grid.viewport()->mapTo(form_.Frame4, cell.topLeft()), cell.size()));
  return true;
}

// Enter must never write a value typed over one cell into another.
void CellEditor::FollowScroll() {
  if (!form_.Edit->isVisible() || PlaceOverCurrentCell()) return;
  form_.Edit->hide();
  form_.MSFlexGrid1->setFocus();
}

void CellEditor::Commit() {
  form_.Command1->setEnabled(true);
  QTableWidget& grid = *form_.MSFlexGrid1;
  Module1& module1 = form_.module1();
  const int row = CurrentFactorRow(grid);
  // Grid row 1 is factor 1, stored at index 0 of the model's arrays.
  const std::size_t factor = static_cast<std::size_t>(row - 1);
  const std::optional<double> accepted =
      AcceptedFactorValue(form_.Edit->text().toStdString(), module1.model.FactorMin[factor],
                          module1.model.FactorMax[factor], module1.DecimalSeparator);
  // A refused entry leaves model and grid as they were and the box open.
  if (!accepted) {
    Refuse();
    return;
  }
  // The model takes the number itself; the cell shows NumberText's wording of it, which may differ
  // from what was typed.
  const double value = module1.model.FactorValue[factor] = *accepted;
  SetCurrentFactorCell(grid, row, kValueColumn);
  SetFactorGridText(grid, row, kValueColumn,
                    QString::fromStdString(NumberText(value, module1.DecimalSeparator)));
  form_.Edit->hide();
  grid.setFocus();
}

void CellEditor::Refuse() {
  form_.services().prompts->ShowMessage({form_.window(), ToQString(text::kBadDataTitle),
                                         ToQString(text::kOutOfRange), PromptIcon::Warning,
                                         PromptButtons::Ok});
  // The refused text stays, selected, so the next key typed replaces it.
  form_.Edit->selectAll();
  form_.Edit->setFocus();
}

}  // namespace meresszim
