/*
 * Starts the real window on a fixture and turns grid cells into mouse positions, so tests act
 * through real events. The constructor must succeed before the window is driven, since form() and
 * module1() dereference program_. Clicks go to the window at a mapped point, and Qt passes them to
 * the widget lying there, as with a mouse.
 */
#include "tests/ui/window_driver.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "ui/factor_grid.h"

namespace meresszim::testing {

ExperimentLoader FixtureExperiment(const std::string& fixture) {
  return [fixture] { return ReadFixtureDefinition(fixture); };
}

WindowDriver::WindowDriver(const std::string& fixture, QLocale locale) {
  // Set before Main, since only QLocale objects made afterwards take the new default.
  QLocale::setDefault(locale);
  auto started = Main(FixtureExperiment(fixture),
                      WindowServices{&prompts_, &random_, QString::fromStdString(folder_.path())});
  if (!started) {
    ADD_FAILURE() << started.error();
    return;
  }
  program_ = std::move(started).value();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&form()));
  form().activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
}

WindowDriver::~WindowDriver() {
  if (program_ && module1().FileIsOpen()) StaCloseFile(module1().DataFileHandle);
}

QPoint WindowDriver::CellCentreInWindow(int row, int column) {
  QTableWidget& grid = *form().MSFlexGrid1;
  // The label column is the vertical header, not a table column, so the other columns shift by
  // one, as rows do: cell (2, 1) is item (1, 0).
  if (column == kLabelColumn) {
    QHeaderView& header = *grid.verticalHeader();
    const QPoint centre(header.width() / 2,
                        header.sectionViewportPosition(row - 1) + header.sectionSize(row - 1) / 2);
    return header.viewport()->mapTo(&form(), centre);
  }
  const QRect cell = grid.visualItemRect(grid.item(row - 1, column - 1));
  return grid.viewport()->mapTo(&form(), cell.center());
}

void WindowDriver::DoubleClickCell(int row, int column) {
  QTest::mouseDClick(form().windowHandle(), Qt::LeftButton, Qt::NoModifier,
                     CellCentreInWindow(row, column));
}

void WindowDriver::ClickCell(int row, int column) {
  QTest::mouseClick(form().windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    CellCentreInWindow(row, column));
}

void WindowDriver::TypeInEditor(const QString& text) {
  form().Edit->selectAll();
  if (text.isEmpty()) {
    // keyClicks sends nothing for an empty text, so Backspace deletes the selection instead.
    QTest::keyClick(form().Edit, Qt::Key_Backspace);
  } else {
    QTest::keyClicks(form().Edit, text);
  }
}

void WindowDriver::PressInEditor(Qt::Key key) { QTest::keyClick(form().Edit, key); }

void WindowDriver::EnterValue(int factor, const QString& text) {
  DoubleClickCell(factor, kValueColumn);
  // A failed assertion returns from EnterValue only; the calling test runs on.
  ASSERT_TRUE(form().Edit->isVisible());
  TypeInEditor(text);
  PressInEditor(Qt::Key_Return);
}

QString WindowDriver::Cell(int row, int column) {
  return FactorGridText(*form().MSFlexGrid1, row, column);
}

QString WindowDriver::LastMessageText() const {
  return prompts_.messages().empty() ? QString() : prompts_.messages().back().text;
}

void WindowDriver::Measure() { form().Command1->click(); }

void WindowDriver::CreateResultFile(const std::filesystem::path& path) {
  // The answer is queued first, since click() runs directly connected slots before it returns.
  prompts_.QueueFile(QString::fromStdString(path.string()));
  form().Command3->click();
}

}  // namespace meresszim::testing
