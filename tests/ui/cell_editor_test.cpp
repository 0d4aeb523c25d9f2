// The cell editor over the factor grid: opening, committing, refusing, abandoning.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "tests/ui/window_driver.h"
#include "ui/factor_grid.h"

namespace meresszim::testing {
namespace {

const QString kOutOfRange =
    QStringLiteral("A faktor értékének a fenti határokon belül kell lennie!");

// Factors count from 1 and the vector from 0. Reads the model and not the grid, so a test can tell
// a stored value from a cell that merely shows it.
double FactorValue(WindowDriver& window, int factor) {
  return window.module1().model.FactorValue[static_cast<std::size_t>(factor - 1)];
}

TEST(CellEditorOpen, DoubleClickOnAValueCellOpensTheEditorOverItWithTheTextSelected) {
  WindowDriver window;
  Form1& form = window.form();
  window.DoubleClickCell(1, kValueColumn);
  ASSERT_TRUE(form.Edit->isVisible());
  EXPECT_EQ(form.Edit->text(), QStringLiteral("13"));
  EXPECT_EQ(form.Edit->selectedText(), QStringLiteral("13"));
  EXPECT_TRUE(form.Edit->hasFocus());
  QTableWidget& grid = *form.MSFlexGrid1;
  const QRect cell = grid.visualItemRect(grid.item(0, 2));
  // The cell's rectangle is in the viewport's coordinates and the editor's geometry in those of
  // its parent, so the corner is mapped to Frame4 before the two are compared.
  EXPECT_EQ(form.Edit->geometry(),
            QRect(grid.viewport()->mapTo(form.Frame4, cell.topLeft()), cell.size()));
}

TEST(CellEditorOpen, OtherColumnsOpenNothing) {
  WindowDriver window;
  for (int column : {kLabelColumn, kMinimumColumn, kMaximumColumn}) {
    window.DoubleClickCell(2, column);
    EXPECT_FALSE(window.form().Edit->isVisible()) << column;
  }
}

TEST(CellEditorOpen, F2OnAValueCellOpensTheEditorForKeyboardUsers) {
  WindowDriver window;
  QTableWidget& grid = *window.form().MSFlexGrid1;
  QTest::keyClick(&grid, Qt::Key_F2);  // column 1: nothing
  EXPECT_FALSE(window.form().Edit->isVisible());
  // The current cell decides what F2 does, so it is moved to the value column of x2, whose
  // starting value is 250.
  SetCurrentFactorCell(grid, 2, kValueColumn);
  QTest::keyClick(&grid, Qt::Key_F2);
  EXPECT_TRUE(window.form().Edit->isVisible());
  EXPECT_EQ(window.form().Edit->text(), QStringLiteral("250"));
}

TEST(CellEditorOpen, ClickInTheEditorSelectsItsWholeText) {
  WindowDriver window;
  window.DoubleClickCell(1, kValueColumn);
  QLineEdit& edit = *window.form().Edit;
  // Opening the editor has already selected the text; without this the check would pass even if
  // the click did nothing.
  edit.deselect();
  QTest::mouseClick(&edit, Qt::LeftButton);
  EXPECT_EQ(edit.selectedText(), QStringLiteral("13"));
}

// One entry typed into the editor and what must follow. For a refused entry, value and shown are
// what the factor had before: 13 for x1, 250 for x2.
struct EntryCase {
  int factor;
  const char* typed;
  bool accepted;
  double value;       // FactorValue afterwards
  const char* shown;  // the cell afterwards
};

// GoogleTest finds this overload by the type's namespace and uses it to print the parameter;
// otherwise it would show the struct's raw bytes.
void PrintTo(const EntryCase& entry, std::ostream* out) {
  *out << "x" << entry.factor << " \"" << entry.typed << '"';
}

class CellEditorCommit : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CellEditorCommit, EnterAcceptsAValueInRangeAndRefusesOneOutside) {
  const EntryCase& entry = GetParam();
  WindowDriver window;  // a locale with a decimal comma
  Form1& form = window.form();
  const QString before = window.Cell(entry.factor, kValueColumn);
  window.EnterValue(entry.factor, QString::fromUtf8(entry.typed));

  EXPECT_TRUE(form.Command1->isEnabled());  // on every Enter, accepted or not
  EXPECT_DOUBLE_EQ(FactorValue(window, entry.factor), entry.value);
  EXPECT_EQ(window.Cell(entry.factor, kValueColumn), QString::fromUtf8(entry.shown));
  if (entry.accepted) {
    EXPECT_TRUE(window.prompts().messages().empty());
    EXPECT_FALSE(form.Edit->isVisible());
    EXPECT_TRUE(form.MSFlexGrid1->hasFocus());
    EXPECT_EQ(CurrentFactorColumn(*form.MSFlexGrid1), kValueColumn);
    EXPECT_EQ(CurrentFactorRow(*form.MSFlexGrid1), entry.factor);
  } else {
    // A refusal shows exactly one warning, leaves the cell as it was and keeps the editor open
    // with the typed text selected, so that the next typing replaces it.
    ASSERT_EQ(window.prompts().messages().size(), 1u);
    const MessageRequest& box = window.prompts().messages()[0];
    EXPECT_EQ(box.title, QStringLiteral("Hibás adat"));
    EXPECT_EQ(box.text, kOutOfRange);
    EXPECT_EQ(box.icon, PromptIcon::Warning);
    EXPECT_EQ(window.Cell(entry.factor, kValueColumn), before);
    EXPECT_TRUE(form.Edit->isVisible());
    EXPECT_EQ(form.Edit->text(), QString::fromUtf8(entry.typed));
    EXPECT_EQ(form.Edit->selectedText(), form.Edit->text());
    EXPECT_TRUE(form.Edit->hasFocus());
  }
}

// The entry "240,5" also shows that the comma is read as a decimal separator: stopping at it would
// give 240, which is accepted, while 240.5 is just past the limit.
INSTANTIATE_TEST_SUITE_P(
    ThisBuildsFactors, CellEditorCommit,
    ::testing::Values(EntryCase{1, "120", true, 120, "120"},
                      EntryCase{1, "240", true, 240, "240"},  // the limits belong to the range
                      EntryCase{1, "0", true, 0, "0"}, EntryCase{1, "240,5", false, 13, "13"},
                      EntryCase{1, "-1", false, 13, "13"},
                      EntryCase{1, "4.5", true, 4.5, "4,5"},  // either separator
                      EntryCase{1, "4,5", true, 4.5, "4,5"},
                      EntryCase{1, "abc", true, 0, "0"},       // no number reads as 0
                      EntryCase{2, "abc", false, 250, "250"},  // 0 lies below 210
                      EntryCase{2, "", false, 250, "250"},     // empty reads as 0 too
                      EntryCase{3, "", true, 0, "0"}, EntryCase{3, "1e2", true, 100, "100"}));

// Typing and showing are separate: the comma is accepted in a locale with a decimal point too, and
// the cell then shows the value in that locale's form.
TEST(CellEditorCommit, AcceptedValueShowsInTheDotLocalesForm) {
  WindowDriver window("definition_sigma0.txt", QLocale(QLocale::English, QLocale::UnitedStates));
  window.EnterValue(1, QStringLiteral("4,5"));
  EXPECT_EQ(window.Cell(1, kValueColumn), QStringLiteral("4.5"));
  EXPECT_DOUBLE_EQ(FactorValue(window, 1), 4.5);
}

TEST(CellEditorCommit, CorrectedTextAfterARefusalIsAccepted) {
  WindowDriver window;
  window.EnterValue(1, QStringLiteral("300"));
  // No second double-click: the refusal of 300 left the editor open, and the correction is typed
  // straight into it.
  window.TypeInEditor(QStringLiteral("200"));
  window.PressInEditor(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(FactorValue(window, 1), 200);
  EXPECT_EQ(window.Cell(1, kValueColumn), QStringLiteral("200"));
  EXPECT_FALSE(window.form().Edit->isVisible());
}

// Leaving the editor without Enter: Esc, or a click on another cell of the grid.
class CellEditorAbandon : public ::testing::TestWithParam<bool> {
 protected:
  void Leave(WindowDriver& window) {
    // True leaves with Esc, false with a click on a cell of another row that is not a value cell,
    // so the click opens no editor of its own.
    if (GetParam()) {
      window.PressInEditor(Qt::Key_Escape);
    } else {
      window.ClickCell(2, kMinimumColumn);
    }
  }
};

TEST_P(CellEditorAbandon, LeavesValueAndCellAndHidesTheEditor) {
  WindowDriver window;
  window.DoubleClickCell(1, kValueColumn);
  window.TypeInEditor(QStringLiteral("120"));
  Leave(window);
  EXPECT_FALSE(window.form().Edit->isVisible());
  EXPECT_TRUE(window.form().MSFlexGrid1->hasFocus());
  EXPECT_DOUBLE_EQ(FactorValue(window, 1), 13);
  EXPECT_EQ(window.Cell(1, kValueColumn), QStringLiteral("13"));
  // Enter is what enables Command1, even for a refused value, so leaving without it must keep the
  // button disabled.
  EXPECT_FALSE(window.form().Command1->isEnabled());
}

TEST_P(CellEditorAbandon, NextOpeningCopiesTheCellAfresh) {
  WindowDriver window;
  window.DoubleClickCell(1, kValueColumn);
  window.TypeInEditor(QStringLiteral("120"));
  Leave(window);
  window.DoubleClickCell(1, kValueColumn);
  // The text comes from the cell again; the 120 typed before is not remembered in the hidden
  // editor.
  EXPECT_EQ(window.form().Edit->text(), QStringLiteral("13"));
}

INSTANTIATE_TEST_SUITE_P(EscOrAClickOnTheGrid, CellEditorAbandon, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "Esc" : "ClickOnAnotherCell");
                         });

// Ten factors: the grid shows some of its rows at a time and scrolls.
class CellEditorScroll : public ::testing::Test {
 protected:
  void WheelDown() {
    QWidget& viewport = *grid_.viewport();
    const QPointF centre = viewport.rect().center();
    // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user, which
    // scrolls down.
    QWheelEvent wheel(centre, viewport.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent handles the event before it returns, so the tests can look at the scroll bar and
    // the editor at once.
    QApplication::sendEvent(&viewport, &wheel);
  }
  // Where the editor should be for this factor at the present scroll position, in Frame4's
  // coordinates. Factor and column count from 1 and the grid's items from 0, hence the two
  // subtractions.
  QRect CellUnderEditor(int factor) {
    const QRect cell = grid_.visualItemRect(grid_.item(factor - 1, kValueColumn - 1));
    return QRect(grid_.viewport()->mapTo(window_.form().Frame4, cell.topLeft()), cell.size());
  }

  // Must come before grid_ and edit_, which refer to widgets of its form.
  WindowDriver window_{"definition_ten_factors.txt"};
  QTableWidget& grid_ = *window_.form().MSFlexGrid1;
  QLineEdit& edit_ = *window_.form().Edit;
};

TEST_F(CellEditorScroll, CellLeavingTheViewClosesTheEditorWithoutWriting) {
  window_.DoubleClickCell(1, kValueColumn);
  window_.TypeInEditor(QStringLiteral("99"));
  WheelDown();
  // If the grid had not moved, the cell would still be in view and the rest of the test would
  // prove nothing.
  ASSERT_GT(grid_.verticalScrollBar()->value(), 0) << "the grid did not scroll";
  EXPECT_FALSE(edit_.isVisible());
  EXPECT_DOUBLE_EQ(FactorValue(window_, 1), 10);
  for (int factor = 1; factor <= 10; ++factor) {
    // The ten factors start at 10 to 19, so factor 1 shows 10 and factor 10 shows 19; a 99 written
    // into some cell would be found whichever row it went to.
    EXPECT_EQ(window_.Cell(factor, kValueColumn), QString::number(9 + factor)) << factor;
  }
}

TEST_F(CellEditorScroll, CellStillInViewKeepsTheEditorOnIt) {
  QScrollBar& bar = *grid_.verticalScrollBar();
  ASSERT_GT(bar.maximum(), 0) << "the grid shows every row at once";
  bar.setValue(bar.maximum());
  window_.DoubleClickCell(9, kValueColumn);
  window_.TypeInEditor(QStringLiteral("99"));
  const QRect before = edit_.geometry();
  bar.setValue(bar.maximum() - 1);  // one row down: the last row but one stays in view
  ASSERT_TRUE(edit_.isVisible());
  // The editor has to follow its cell, and the next check makes sure that the cell really moved,
  // since an editor left in place could otherwise pass.
  EXPECT_EQ(edit_.geometry(), CellUnderEditor(9));
  EXPECT_NE(edit_.geometry(), before);
  window_.PressInEditor(Qt::Key_Return);
  // Enter writes to the factor the editor was opened for, x9, even though the rows moved under it;
  // its neighbour x10 keeps 19.
  EXPECT_DOUBLE_EQ(FactorValue(window_, 9), 99);
  EXPECT_DOUBLE_EQ(FactorValue(window_, 10), 19);
}

}  // namespace
}  // namespace meresszim::testing
