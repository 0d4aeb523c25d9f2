// The main window as it starts: its controls, texts, layout, the factor grid, the status line's
// tool tip, and the refusal of a bad definition before any window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "model/number_text.h"
#include "tests/ui/window_driver.h"
#include "ui/factor_grid.h"
#include "ui/path_label.h"
#include "ui/shape.h"
#include "ui/twips.h"

namespace meresszim::testing {
namespace {

// A control's geometry with each number converted from pixels to twips, relative to its parent. At
// 15 twips to the pixel, expected values are multiples of 15. The namespace must be spelled out in
// the calls below, because this function hides the outer one of the same name.
QRect Twips(const QWidget& control) {
  const QRect r = control.geometry();
  return QRect(meresszim::Twips(r.x()), meresszim::Twips(r.y()), meresszim::Twips(r.width()),
               meresszim::Twips(r.height()));
}

TEST(Form1Start, CaptionsToolTipsAndEnabledStates) {
  WindowDriver window;
  Form1& form = window.form();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Mérések szimulációja"));
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_EQ(form.Command4->text(), QStringLiteral("Súgó"));
  EXPECT_EQ(form.Command4->toolTip(), QStringLiteral("Megnyitja a programhoz tartozó Súgót"));
  EXPECT_EQ(form.Command2->text(), QStringLiteral("Kilép"));
  EXPECT_EQ(form.Command2->toolTip(), QStringLiteral("Kilépés a programból"));
  EXPECT_EQ(form.Command1->text(), QStringLiteral("Számol"));
  EXPECT_EQ(form.Command1->toolTip(),
            QStringLiteral("Elindítja a számolást a megadott paraméterekkel"));
  // "Számol" starts disabled although the grid already holds values; the tests enable it by
  // entering a value or directly.
  EXPECT_FALSE(form.Command1->isEnabled());
  EXPECT_FALSE(form.Command1->icon().isNull());
  EXPECT_EQ(form.Command3->text(), QStringLiteral("Fájl megnyitása..."));
  EXPECT_EQ(form.Command3->toolTip(), QStringLiteral("A mentés beállításai"));
  EXPECT_TRUE(form.Command3->isEnabled());
  EXPECT_EQ(form.Frame4->title(), QStringLiteral("Egyedi mérés szimulációja"));
  EXPECT_EQ(form.Frame2->title(), QStringLiteral("Eredmény"));
  EXPECT_EQ(form.Label5->text(), QStringLiteral("Bemenő adatok táblázata:"));
  EXPECT_EQ(form.Label4->text(), QStringLiteral("A kísérlet eredménye:"));
  EXPECT_EQ(form.Label1->text(), kCreateFilePrompt);
  EXPECT_EQ(form.Label1->toolTip(), kCreateFilePrompt);
  EXPECT_TRUE(form.Text4->text().isEmpty());
  // The two controls exist from the start but must not show until something needs them.
  EXPECT_FALSE(form.Edit->isVisible());
  EXPECT_FALSE(form.Text1->isVisible());
  EXPECT_FALSE(window.module1().FileIsOpen());
}

// The text is cut at its blank lines so that each paragraph can be checked by its beginning or
// end. A changed line ending would leave a single paragraph and stop the test at the count, before
// an index runs past the list.
TEST(Form1Start, SeriesFrameTextsAreSetByTheLoadHandler) {
  WindowDriver window;
  Form1& form = window.form();
  const QString paragraphBreak = QStringLiteral("\r\n\r\n");
  const QStringList paragraphs = form.Label2->text().split(paragraphBreak);
  ASSERT_EQ(paragraphs.size(), 4);
  // Blanks count here: the leading one, the double one after "Statistica" and the trailing one two
  // lines below are compared too, so tidying the text breaks the test.
  EXPECT_TRUE(paragraphs[0].startsWith(QStringLiteral(" A Statistica  Experimental Design")));
  EXPECT_TRUE(paragraphs[2].endsWith(QStringLiteral("oszlopba kerülnek. ")));
  EXPECT_TRUE(paragraphs[3].endsWith(QStringLiteral("fájlkezelési hiba lép fel !")));
  EXPECT_EQ(form.Label3->text(),
            QStringLiteral("Kattintson a Tallózás... gombra a fájl beolvasásához."));
  EXPECT_EQ(form.Command5->text(), QStringLiteral("Tallózás..."));
  EXPECT_EQ(form.Command6->text(), QStringLiteral("Start"));
  EXPECT_FALSE(form.Command6->isEnabled());
  EXPECT_FALSE(form.Command6->icon().isNull());
  EXPECT_FALSE(form.Shape2->isVisible());
}

TEST(Form1Start, OneFrameWideWithTheFramesStacked) {
  WindowDriver window;
  Form1& form = window.form();
  // 6115 / 15 is 407.67, which becomes 408 pixels, and 408 * 15 is 6120.
  EXPECT_EQ(meresszim::Twips(form.width()), 6120);    // 6115 twips, to the nearest pixel
  EXPECT_EQ(form.minimumSize(), form.maximumSize());  // the user cannot resize it
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  // The frames of the two modes share one place, so only one of them may be visible at a time.
  EXPECT_EQ(form.Frame4->pos(), form.Frame1->pos());
  EXPECT_EQ(Twips(*form.Frame4), QRect(0, 360, 6015, 4815));
  // The right edges line up: the grid ends at 240 + 5655 = 5895, "Számol" at 4440 + 1455 = 5895
  // and "Kilép" at 4080 + 1815 = 5895. A change to one width or position has to keep this sum.
  EXPECT_EQ(Twips(*form.MSFlexGrid1), QRect(240, 720, 5655, 2295));
  EXPECT_EQ(Twips(*form.Command1), QRect(4440, 3360, 1455, 735));
  EXPECT_EQ(Twips(*form.Command2), QRect(4080, 5280, 1815, 375));
  EXPECT_EQ(Twips(*form.Command4), QRect(1920, 5280, 1815, 375));
  const QPoint offCentre =
      form.frameGeometry().center() - form.screen()->availableGeometry().center();
  // The Manhattan length adds the horizontal and vertical offsets, so 2 pixels off in both
  // directions still passes and 3 in both does not.
  EXPECT_LE(offCentre.manhattanLength(), 4);  // centred, to the window frame's pixels
  EXPECT_EQ(form.Text4->parentWidget(), form.Frame4);
  EXPECT_EQ(form.Label4->parentWidget(), form.Frame2);
}

// isVisible() is true only when the control and its parents are shown, so this checks what the
// user sees and not just a flag on the control itself.
TEST(Form1Start, ThisBuildsDefinitionHidesTheSeriesMode) {
  WindowDriver window;
  Form1& form = window.form();
  EXPECT_FALSE(form.Option1->isVisible());
  EXPECT_FALSE(form.Option2->isVisible());
  EXPECT_FALSE(form.Frame1->isVisible());
  EXPECT_TRUE(form.Frame4->isVisible());
}

TEST(Form1Start, TheGridShowsTheFactorsInTheLocalesNumberText) {
  WindowDriver window;
  // Row 0 and column 0 are the headers, so expected[1][3], "13", is the value of the first factor.
  // The numbers are compared as text, exactly as displayed.
  const QString expected[4][4] = {
      {"Faktorok", "Minimum értéke", "Maximum értéke", "A faktor értéke"},
      {"x1", "0", "240", "13"},
      {"x2", "210", "490", "250"},
      {"x3", "0", "100", "42"},
  };
  QTableWidget& grid = *window.form().MSFlexGrid1;
  // QTableWidget keeps its headers apart from its cells: the four rows above are one header row
  // and three table rows. Cell() counts the header, while item() and rowCount() do not.
  EXPECT_EQ(grid.rowCount(), 3);  // and the header row
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(window.Cell(row, column), expected[row][column]) << row << ", " << column;
    }
  }
  EXPECT_EQ(grid.horizontalHeaderItem(0)->textAlignment(), Qt::AlignCenter);
  EXPECT_EQ(grid.verticalHeaderItem(0)->textAlignment(), Qt::AlignCenter);
}

TEST(Form1Start, EveryColumnIs23HundredthsOfTheGridWide) {
  WindowDriver window;
  QTableWidget& grid = *window.form().MSFlexGrid1;
  // 23 hundredths of the grid's 5655 twips is 1300.65, rounded to 1301. The comparison is made in
  // pixels, since that is what the widths are stored in.
  const int column = Px(1301);
  // The factor names stand in the vertical header, which therefore has to be as wide as the three
  // real columns for all four to look alike.
  EXPECT_EQ(grid.verticalHeader()->width(), column);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.columnWidth(c), column);
}

TEST(Form1Start, FirstValueCellIsCurrentAndTheGridHasTheFocus) {
  WindowDriver window;
  QTableWidget& grid = *window.form().MSFlexGrid1;
  // These positions count the headers, so row 1, column 1 is the same cell as item(0, 0) below.
  EXPECT_EQ(CurrentFactorRow(grid), 1);
  EXPECT_EQ(CurrentFactorColumn(grid), 1);
  // Stops here if nothing is selected, because front() must not be called on an empty list.
  ASSERT_EQ(grid.selectedItems().size(), 1);
  EXPECT_EQ(grid.selectedItems().front(), grid.item(0, 0));
  EXPECT_TRUE(grid.hasFocus());
}

TEST(Form1Start, DecimalSeparatorFollowsTheLocale) {
  WindowDriver hungarian;
  EXPECT_EQ(hungarian.module1().DecimalSeparator, ',');
  // A second window beside the first, each with its own module and locale, so that the two models
  // can be compared directly.
  WindowDriver english("definition_sigma0.txt", QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(english.module1().DecimalSeparator, '.');
  // The coefficients written with a decimal comma read alike under both.
  EXPECT_EQ(hungarian.module1().model.Coef, english.module1().model.Coef);
  // Equal coefficients alone would also result from both windows misreading the text the same way;
  // this pins one of them to its real value.
  EXPECT_DOUBLE_EQ(english.module1().model.Coef[1], 4.3);
  // A separator of more than one byte ("٫") is read as a dot, as on the command line.
  WindowDriver pashto("definition_sigma0.txt", QLocale(QLocale::Pashto, QLocale::Afghanistan));
  EXPECT_EQ(pashto.module1().DecimalSeparator, '.');
  EXPECT_EQ(pashto.module1().model.Coef, english.module1().model.Coef);
}

// Every caption must be readable in full within its designed size, whatever the locale.
class Form1TextsFit : public ::testing::TestWithParam<QLocale::Language> {};

TEST_P(Form1TextsFit, CaptionsFitTheirControls) {
  WindowDriver window("definition_series.txt", QLocale(GetParam()));
  Form1& form = window.form();
  // The text's width in the control's own font, plus the pixels taken up beside it, must not
  // exceed the control's width. Exactly filling it still counts as fitting.
  const auto fits = [](const QWidget& control, const QString& text, int indicator) {
    return control.fontMetrics().horizontalAdvance(text) + indicator <= control.width();
  };
  // The list type is written out because Label1 is a PathLabel while others are plain labels, and
  // a bare braced list needs one common type. The buttons below are listed as QAbstractButton in
  // the same way.
  for (QLabel* label :
       std::initializer_list<QLabel*>{form.Label5, form.Label4, form.Label1, form.Label3}) {
    EXPECT_TRUE(fits(*label, label->text(), 0)) << label->objectName().toStdString();
  }
  for (QRadioButton* option : {form.Option1, form.Option2}) {
    EXPECT_TRUE(fits(*option, option->text(), 20)) << option->objectName().toStdString();
  }
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{form.Command1, form.Command2, form.Command3,
                                               form.Command4, form.Command5, form.Command6}) {
    EXPECT_TRUE(fits(*button, button->text(), 8)) << button->objectName().toStdString();
  }
  // This label wraps, so its width says nothing; what counts is the height its text needs at the
  // present width.
  EXPECT_LE(form.Label2->heightForWidth(form.Label2->width()), form.Label2->height());
  QTableWidget& grid = *form.MSFlexGrid1;
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(fits(grid, grid.horizontalHeaderItem(c)->text(), 8)) << c;
  }
}

// The language name becomes the last part of the test's name, as in ".../Hungarian". Such names
// must be unique and hold only letters, digits and underscores, which a language added here has to
// respect too.
INSTANTIATE_TEST_SUITE_P(HungarianAndDotLocale, Form1TextsFit,
                         ::testing::Values(QLocale::Hungarian, QLocale::English),
                         [](const auto& info) {
                           return QLocale::languageToString(info.param).toStdString();
                         });

// Two changes of caption are followed, one to a path and one back to the prompt, since a tool tip
// set only once at the start would pass the first check of the window but not these.
TEST(Form1StatusLine, ToolTipFollowsEveryCaption) {
  WindowDriver window;
  Form1& form = window.form();
  const auto path = window.DataFolder() / "eredmeny.sta";
  window.CreateResultFile(path);
  EXPECT_EQ(form.Label1->text(), QString::fromStdString(path.string()));
  EXPECT_EQ(form.Label1->toolTip(), form.Label1->text());
  // With a file open this button closes it, and the label goes back to asking for one.
  form.Command3->click();
  EXPECT_EQ(form.Label1->text(), kCreateFilePrompt);
  EXPECT_EQ(form.Label1->toolTip(), kCreateFilePrompt);
}

TEST(Form1StatusLine, LongPathShowsItsFileNameWithTheMiddleElided) {
  WindowDriver window;
  const auto path = window.DataFolder() / std::string(60, 'k') / "ötödik mérési sorozat.sta";
  // The folder with the 60-letter name has to exist before a file can be created in it; its length
  // is what makes the path too wide for the label.
  std::filesystem::create_directories(path.parent_path());
  window.CreateResultFile(path);
  PathLabel& label = *window.form().Label1;
  const QString whole = QString::fromStdString(path.string());
  EXPECT_EQ(label.text(), whole);
  EXPECT_EQ(label.toolTip(), whole);
  // text() and the tool tip keep the whole path, and only the painted text is shortened. Code that
  // needs the path must therefore not take it from ShownText().
  const QString shown = label.ShownText();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/ötödik mérési sorozat.sta"))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(whole.left(4))) << shown.toStdString();
  // U+2026 is the single ellipsis character, not three dots.
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
}

TEST(Form1Keys, TabLeadsFromTheGridThroughTheEnabledControlsInOrder) {
  WindowDriver window;
  Form1& form = window.form();
  // The walk below sends each key to whichever control has the focus, so it needs a known starting
  // point.
  ASSERT_TRUE(form.MSFlexGrid1->hasFocus());
  // "Számol" is absent because it is still disabled, and Tab passes over disabled controls.
  for (QWidget* next :
       std::initializer_list<QWidget*>{form.Text4, form.Command3, form.Command4, form.Command2}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

TEST(Form1Keys, EnterPressesTheFocusedButton) {
  WindowDriver window;
  Form1& form = window.form();
  // Pressing the button is recognised by its effect: exactly one request for a file reaches the
  // scripted prompts.
  form.Command3->setFocus();
  QTest::keyClick(form.Command3, Qt::Key_Return);
  EXPECT_EQ(window.prompts().fileRequests().size(), 1u);
  // Enabled by hand, because no value has been entered; the measurement then runs on the start
  // values and fills the result box.
  form.Command1->setEnabled(true);
  form.Command1->setFocus();
  QTest::keyClick(form.Command1, Qt::Key_Return);
  EXPECT_FALSE(form.Text4->text().isEmpty());
}

TEST(Form1Start, RefusedDefinitionIsShownBeforeAnyWindow) {
  // The parts are set up singly instead of through WindowDriver, because here the program must end
  // without a window to drive.
  ScriptedPrompts prompts;
  FixedRandom random;
  TempFolder folder;
  // The return type has to be stated: without it the lambda would return a plain Error and not a
  // Result<Definition>.
  const auto refused = []() -> Result<Definition> {
    return Error{"Hibás kísérletleírás: hiányzik a 0 azonosító."};
  };
  auto program = Main(refused, WindowServices{&prompts, &random, folder.path().c_str()});
  ASSERT_FALSE(program);
  ASSERT_EQ(prompts.messages().size(), 1u);
  // The error is split at its colon: the part before it becomes the title, and the rest becomes
  // the text with its first letter capitalised, "hiányzik" turning into "Hiányzik".
  EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("Hibás kísérletleírás"));
  // The box's title is not repeated in its text.
  EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Hiányzik a 0 azonosító."));
  EXPECT_EQ(prompts.messages()[0].icon, PromptIcon::Warning);
  // Qt also lists top-level widgets that were never shown, so the test asks for visibility and not
  // for an empty list.
  for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace meresszim::testing
