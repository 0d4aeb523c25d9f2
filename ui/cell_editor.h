#pragma once
// The cell editor: the text box Edit laid over a value cell of the factor grid. A double click
// (or F2 or Enter, for keyboard users) on a value cell opens it with the cell's text selected;
// Enter commits the typed value when it lies in the factor's range; Esc, or any focus to the
// grid, abandons the entry. When the grid scrolls the editor moves with its cell, and is
// abandoned once the cell leaves the grid's view.

#include <QObject>

namespace meresszim {

class Form1;

class CellEditor final : public QObject {
 public:
  explicit CellEditor(Form1& form);  // owned by the window

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FilterGridEvent(QEvent* event);
  bool FilterEditEvent(QEvent* event);
  void Open();
  bool PlaceOverCurrentCell();
  void FollowScroll();
  void Commit();
  void Refuse();

  Form1& form_;
};

}  // namespace meresszim
