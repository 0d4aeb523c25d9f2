// Series mode in the real window: "Tallózás..." with the column dialog and the range check,
// "Start" with the series run, the progress bar, the boxes, and the files left behind.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>

#include "datafile/sta.h"
#include "tests/ui/window_driver.h"
#include "ui/form2.h"
#include "ui/path_label.h"
#include "ui/shape.h"
#include "ui/twips.h"

namespace meresszim::testing {
namespace {

const QString kLoaded = QStringLiteral("A fájl beolvasása sikeresen befejeződött!");
const QString kRunDone = QStringLiteral("Az eredmények szimulációja sikeresen befejeződött!");
const QString kOutOfRange =
    QStringLiteral("A faktorok értékeinek az értelmezési tartományon belül kell lenniük!");
const QString kWrongCount =
    QStringLiteral("A kijelölt oszlopok számának meg kell egyeznie a faktorok számával.");
const QString kNotConsecutive =
    QStringLiteral("A kijelölt oszlopoknak egymás után kell következniük.");
const QString kBrowsePrompt =
    QStringLiteral("Kattintson a Tallózás... gombra a fájl beolvasásához.");
constexpr double kAtStartValues = 765.4834;  // the plain experiment at x = 13, 250, 42

// What a test does in the column dialog, one step per showing of a warning; the dialog must be
// closed by the last step.
using DialogStep = std::function<void(Form2& dialog, QListWidget& list)>;

// Clears first, so a step replaces the selection that a refused step left in the same showing.
// Rows count from 0, while the texts in the list count from 1.
void Select(QListWidget& list, std::initializer_list<int> rows) {
  list.clearSelection();
  for (int row : rows) list.item(row)->setSelected(true);
}

// The buttons are found by object name, so Command1 and Command2 have to keep these names in
// Form2; with no match the null pointer would be used at once.
void ClickOk(Form2& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click(); }
void ClickCancel(Form2& dialog) {
  dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
}

// Copying an initializer_list copies no elements, so the step has to run within the full
// expression that calls Choose. It does inside a Browse call, which returns after the dialog has
// closed.
DialogStep Choose(std::initializer_list<int> rows) {
  return [rows](Form2& dialog, QListWidget& list) {
    Select(list, rows);
    ClickOk(dialog);
  };
}

DialogStep Cancel() {
  return [](Form2& dialog, QListWidget&) { ClickCancel(dialog); };
}

// Starts each test in series mode by clicking Option2. Browse plays a load to its end, Start plays
// the run on the loaded file, and the Expect functions then look at the boxes, the shared state
// and the window. Browse and Start clear the recorded prompts first, so an Expect call has to come
// before the next of them.
class SeriesWindow : public ::testing::Test {
 protected:
  SeriesWindow() { window_.form().Option2->click(); }

  Form1& form() { return window_.form(); }
  Module1& state() { return window_.module1(); }
  ScriptedPrompts& prompts() { return window_.prompts(); }

  // The name may hold a folder, as in the long path test, so the parent folders are made before
  // the file is written.
  std::filesystem::path Design(const DataTable& table, const std::string& name = "terv.sta") {
    const auto path = window_.DataFolder() / name;
    std::filesystem::create_directories(path.parent_path());
    WriteDataFile(path, table);
    return path;
  }

  // Clicks "Tallózás...", answers the file dialog with `path` and plays `steps` in the column
  // dialog when it shows; the test fails when it shows without steps or stays open after them.
  void Browse(const std::optional<std::filesystem::path>& path,
              std::vector<DialogStep> steps = {}) {
    prompts().Clear();
    // An empty name plays the user who cancels the file dialog.
    prompts().QueueFile(path ? QString::fromStdString(path->string()) : QString());
    dialogShowings_ = 0;
    // The steps have to be waiting before the click: click() does not return while the modal
    // column dialog is open, and the dialog's own event loop is what fires the timer.
    PlayInDialog(std::move(steps));
    form().Command5->click();
    // When no dialog showed, the timer may still be waiting. It fires here, finds no Form2 and
    // ends, so it cannot play its steps in the dialog of a later Browse.
    QApplication::processEvents();
  }

  // Plays one step per timer shot and sets the next shot itself while the dialog stays open.
  // firstStep tells a new showing from a further step in the same one: four steps, of which three
  // are refused, still count as one showing.
  void PlayInDialog(std::vector<DialogStep> steps, bool firstStep = true) {
    QTimer::singleShot(0, [this, firstStep, steps = std::move(steps)]() mutable {
      auto* dialog = dynamic_cast<Form2*>(QApplication::activeModalWidget());
      // Without a Form2 on top the steps are dropped silently, so a test that relies on its steps
      // has to check something that they cause, such as dialogShowings_ or FirstFactorColumn.
      if (dialog == nullptr) return;
      if (firstStep) ++dialogShowings_;
      if (steps.empty()) {
        ADD_FAILURE() << "the column dialog showed with nothing to do";
        // The dialog has to be closed even in this failure, or its event loop would go on and the
        // click in Browse would never return.
        ClickCancel(*dialog);
        return;
      }
      auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
      // Recorded afresh before each step, so after several steps the members describe the list as
      // the last step found it, not as it first appeared.
      listShown_.clear();
      for (int row = 0; row < list->count(); ++row) listShown_ << list->item(row)->text();
      selectedAtShow_ = list->selectedItems().size();
      steps.front()(*dialog, *list);
      steps.erase(steps.begin());
      // A dialog that took the choice or was cancelled is no longer visible, and the chain ends.
      // If it is still open with no steps left, the next shot reaches the empty branch above,
      // which fails the test and cancels.
      if (dialog->isVisible()) PlayInDialog(std::move(steps), false);
    });
  }

  void Start() {
    prompts().Clear();
    form().Command6->click();
  }

  // Asks for exactly one message since the last Clear, which also guards the index 0 below. ASSERT
  // leaves this function alone, so the calling test goes on after a failure here.
  void ExpectBox(const QString& title, const QString& text, PromptIcon icon) {
    ASSERT_EQ(prompts().messages().size(), 1u) << window_.LastMessageText().toStdString();
    EXPECT_EQ(prompts().messages()[0].title, title);
    EXPECT_EQ(prompts().messages()[0].text, text);
    EXPECT_EQ(prompts().messages()[0].icon, icon);
  }

  // For use between Browse and Start, since the run closes the file again. Label3 keeps the whole
  // path as its text and tool tip even where it draws a shortened one, and the bar has to be
  // hidden once the check is over.
  void ExpectLoaded(const std::filesystem::path& path) {
    ExpectBox(QStringLiteral("Fájl megnyitása"), kLoaded, PromptIcon::Information);
    EXPECT_TRUE(state().FileIsOpen());
    EXPECT_EQ(state().OpenFile, OpenDataFile::DesignFile);
    EXPECT_TRUE(form().Command6->isEnabled());
    EXPECT_EQ(form().Label3->text(), QString::fromStdString(path.string()));
    EXPECT_EQ(form().Label3->toolTip(), form().Label3->text());
    EXPECT_FALSE(form().Shape2->isVisible());
  }

  // No file open, "Start" and Label3 as before a load, and the design file free to open again.
  void ExpectNothingOpen(const std::filesystem::path& path) {
    EXPECT_FALSE(state().FileIsOpen());
    EXPECT_FALSE(form().Command6->isEnabled());
    EXPECT_EQ(form().Label3->text(), kBrowsePrompt);
    EXPECT_EQ(form().Label3->toolTip(), kBrowsePrompt);
    EXPECT_FALSE(form().Shape2->isVisible());
    // Opening the file again is the proof that it was closed: the library refuses a file that is
    // still open and returns 0.
    const StaHandle again = StaOpenFile(path.c_str());
    EXPECT_NE(again, 0) << "the design file was left open: " << StaLastError();
    StaCloseFile(again);
  }

  WindowDriver window_{"definition_series.txt"};
  int dialogShowings_ = 0;
  QStringList listShown_;
  // No selection can have this size, so a test that expects 0 also fails when the dialog never
  // showed.
  qsizetype selectedAtShow_ = -1;
};

// Reads in binary mode, so the comparison covers the line ends too. A file that cannot be opened
// gives an empty string.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(SeriesWindow, AFileWithExactlyTheFactorsLoadsWithoutTheDialogAndRuns) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}, {240, 490, 100}, {0, 210, 0}}});
  state().FirstFactorColumn = 2;  // left by an earlier load
  Browse(path);
  // Three variables for three factors leave nothing to choose. The load has to set column 0
  // itself: with the old 2 the factors would be sought in columns 2 to 4, of which this file has
  // just the first.
  EXPECT_EQ(dialogShowings_, 0);
  EXPECT_EQ(state().FirstFactorColumn, 0);
  ExpectLoaded(path);

  Start();
  ExpectBox(QStringLiteral("Mérések szimulációja"), kRunDone, PromptIcon::Information);
  ExpectNothingOpen(path);
  const DataTable after = ReadDataFile(path);
  EXPECT_EQ(after.names, (std::vector<std::string>{"A", "B", "C", "EREDMENY"}));
  // The run appends its variable behind the three factors, so index 3 is the result of each case.
  for (const auto& values : after.cases) EXPECT_NE(values[3], 0.0);
}

TEST_F(SeriesWindow, ALongPathShowsItsFileNameWithTheMiddleElided) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}}},
                           std::string(60, 'k') + "/harmadik kísérleti terv.sta");
  Browse(path);
  ExpectLoaded(path);
  // ExpectLoaded has already found the whole path in text(); ShownText() is what fits into the
  // label, and here the folder of sixty letters has to give way.
  const QString shown = form().Label3->ShownText();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/harmadik kísérleti terv.sta")))
      << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_LE(form().Label3->fontMetrics().horizontalAdvance(shown),
            form().Label3->contentsRect().width());
}

TEST_F(SeriesWindow, TheDialogPicksTheFactorsOutOfMoreVariables) {
  struct Choice {
    std::initializer_list<int> rows;
    std::int16_t first;
  };
  // Factors in variables 2..4 (the middle) and 4..6 (the end); the other variables hold values
  // outside every range, so a wrong column fails the check.
  for (const Choice& choice : {Choice{{1, 2, 3}, 1}, Choice{{3, 4, 5}, 3}}) {
    std::vector<double> values(6, -7.0);
    // With first = 1 a case becomes -7, 13, 250, 42, -7, -7, and with first = 3 it becomes -7, -7,
    // -7, 13, 250, 42. Taking the factors one column too early or too late would meet a -7.
    for (int j = 0; j < 3; ++j) values[choice.first + j] = std::vector{13.0, 250.0, 42.0}[j];
    const auto path = Design({{"R", "S", "T", "U", "V", "W"}, {values, values}});
    Browse(path, {Choose(choice.rows)});
    EXPECT_EQ(dialogShowings_, 1);
    EXPECT_EQ(state().FirstFactorColumn, choice.first);
    ExpectLoaded(path);
    Start();
    const DataTable after = ReadDataFile(path);
    // Six variables and the new result. The -7 in the first column shows that the run left a
    // variable outside the choice alone.
    ASSERT_EQ(after.names.size(), 7u);
    EXPECT_EQ(after.cases[1][0], -7.0);
  }
}

TEST_F(SeriesWindow, TheDialogListsTheVariablesAfreshWithNothingSelected) {
  const auto path = Design({{"Run", "A", "B", "C"}, {{1, 13, 250, 42}}});
  // The cancel closes the file, so the second Browse can open the same path again.
  Browse(path, {Cancel()});
  EXPECT_EQ(listShown_, (QStringList{"1 - Run", "2 - A", "3 - B", "4 - C"}));
  EXPECT_EQ(selectedAtShow_, 0);
  Browse(path, {Choose({1, 2, 3})});
  EXPECT_EQ(dialogShowings_, 1);
  // Four rows and not eight: the second showing starts from an empty list and does not add to the
  // first.
  EXPECT_EQ(listShown_.size(), 4);
  EXPECT_EQ(selectedAtShow_, 0);
  ExpectLoaded(path);
}

TEST_F(SeriesWindow, ASelectionOfTheWrongSizeOrWithAGapKeepsTheDialogOpen) {
  const auto path = Design({{"A", "B", "C", "D", "E"}, {{13, 250, 42, 42, 42}}});
  // Two rows are too few for three factors; rows 0, 1, 3 skip row 2, and rows 1, 2, 4 skip row 3.
  // Rows 0, 1, 2 pass, and they hold 13, 250, 42, so the range check that follows passes as well.
  Browse(path, {Choose({0, 1}), Choose({0, 1, 3}), Choose({1, 2, 4}), Choose({0, 1, 2})});
  EXPECT_EQ(dialogShowings_, 1);
  ASSERT_EQ(prompts().messages().size(), 4u);
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(prompts().messages()[i].title, QStringLiteral("Kijelölési hiba"));
    EXPECT_EQ(prompts().messages()[i].icon, PromptIcon::Warning);
  }
  EXPECT_EQ(prompts().messages()[0].text, kWrongCount);
  EXPECT_EQ(prompts().messages()[1].text, kNotConsecutive);
  EXPECT_EQ(prompts().messages()[2].text, kNotConsecutive);
  EXPECT_EQ(prompts().messages()[3].text, kLoaded);
  EXPECT_EQ(state().FirstFactorColumn, 0);
}

TEST_F(SeriesWindow, FewerVariablesThanFactorsCannotBeConfirmedAndMegseClosesTheFile) {
  const auto path = Design({{"A", "B"}, {{13, 250}}});
  const std::string before = Bytes(path);
  // Both rows are selected and still make two of the three that are needed. No other selection
  // could do better, so cancelling is the way out.
  Browse(path, {Choose({0, 1}), Cancel()});
  EXPECT_EQ(dialogShowings_, 1);
  ASSERT_EQ(prompts().messages().size(), 1u);  // the warning; the cancel says nothing
  EXPECT_EQ(prompts().messages()[0].text, kWrongCount);
  EXPECT_EQ(state().FirstFactorColumn, kColumnChoiceCancelled);
  ExpectNothingOpen(path);
  EXPECT_EQ(Bytes(path), before);
}

TEST_F(SeriesWindow, MegseLeavesTheLentFileOpenForItsOwner) {
  const auto path = Design({{"A", "B", "C", "D"}, {{13, 250, 42, 0}}});
  const StaHandle file = StaOpenFile(path.string().c_str());
  ASSERT_NE(file, 0) << StaLastError();
  std::int16_t firstColumn = 0;
  {
    // The test owns the file and lends the dialog its handle, with 3 as the number of factors. The
    // block destroys the dialog before the checks, so neither reject() nor the destructor may
    // close the file.
    Form2 dialog(file, 3, firstColumn, prompts(), &form());
    dialog.reject();
  }
  EXPECT_EQ(firstColumn, kColumnChoiceCancelled);
  // The handle still answers with the four variables, and closing it succeeds, so nobody closed it
  // earlier.
  EXPECT_EQ(StaGetNVars(file), 4);
  EXPECT_EQ(StaCloseFile(file), 0);
}

TEST_F(SeriesWindow, TheDialogAnswersTheKeysAndHasNoCloseBox) {
  const auto path = Design({{"A", "B", "C", "D"}, {{13, 250, 42, 0}}});
  // Starts as true, so the check below also fails when the step never ran.
  bool hadCloseBox = true;
  Browse(path, {[&](Form2& dialog, QListWidget& list) {
           hadCloseBox = dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint) ||
                         dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint);
           EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Az oszlopok beállítása..."));
           EXPECT_EQ(dialog.size(), QSize(Px(3960), Px(2625)));
           Select(list, {0, 1, 2});
           // The key goes to the list, which has to pass Return on to the dialog as a
           // confirmation; Escape in the second half takes the same way to the cancel.
           QTest::keyClick(&list, Qt::Key_Return);
         }});
  EXPECT_FALSE(hadCloseBox);
  EXPECT_EQ(state().FirstFactorColumn, 0);
  ExpectLoaded(path);
  // The run closes the loaded file. Without it the next Browse would be refused, because a design
  // file would still be open.
  Start();

  const auto other = Design({{"A", "B", "C", "D"}, {{13, 250, 42, 0}}}, "masik.sta");
  Browse(other, {[](Form2&, QListWidget& list) { QTest::keyClick(&list, Qt::Key_Escape); }});
  EXPECT_EQ(state().FirstFactorColumn, kColumnChoiceCancelled);
  ExpectNothingOpen(other);
}

TEST_F(SeriesWindow, ExtendedSelectionWithTheMouse) {
  const auto path = Design({{"A", "B", "C", "D", "E"}, {{0, 13, 250, 42, 0}}});
  Browse(path, {[](Form2& dialog, QListWidget& list) {
           auto click = [&list](int row, Qt::KeyboardModifiers keys) {
             // An item view takes mouse events on its viewport, and the row rectangles are in
             // viewport coordinates too.
             QTest::mouseClick(list.viewport(), Qt::LeftButton, keys,
                               list.visualItemRect(list.item(row)).center());
           };
           // The plain click selects row 1, Shift extends to rows 1, 2, 3, the first Ctrl click
           // adds row 4 and the second takes it away again. The three rows left hold 13, 250, 42,
           // while rows 0 and 4 hold zeros.
           click(1, Qt::NoModifier);
           click(3, Qt::ShiftModifier);
           click(4, Qt::ControlModifier);
           click(4, Qt::ControlModifier);
           EXPECT_EQ(list.selectedItems().size(), 3);
           ClickOk(dialog);
         }});
  EXPECT_EQ(state().FirstFactorColumn, 1);
  ExpectLoaded(path);
}

TEST_F(SeriesWindow, NamesAreShownUpToTheirNulWithoutBlanks) {
  const auto path = window_.DataFolder() / "nevek.csv";
  std::filesystem::create_directories(path.parent_path());
  // The blanks around x disappear, the name of nine letters is shown whole and the one of twelve
  // is cut to nine. The second and third rows then differ in their number alone.
  std::ofstream(path) << " x ,ABCDEFGHI,ABCDEFGHIJKL,C\n1,13,250,42\n";
  Browse(path, {Cancel()});
  EXPECT_EQ(listShown_, (QStringList{"1 - x", "2 - ABCDEFGHI", "3 - ABCDEFGHI", "4 - C"}));
}

TEST(TrimAtNul, EndsAtTheFirstNulOrTakesTheWholeBuffer) {
  // The length 10 is given because a length measured as for a C string would end at the first NUL.
  // The second view has no NUL within its ten bytes, so the function has to stop at the view's
  // end.
  EXPECT_EQ(TrimAtNul(QByteArrayView("AB\0CD\0\0\0\0\0", 10)), QStringLiteral("AB"));
  EXPECT_EQ(TrimAtNul(QByteArrayView("ABCDEFGHIJ", 10)), QStringLiteral("ABCDEFGHIJ"));
  EXPECT_EQ(TrimAtNul(QByteArrayView("\0BCDEFGHIJ", 10)), QString());
}

TEST_F(SeriesWindow, AValueOutOfRangeOrBlankEndsTheLoadWithTheFileClosedAndUnchanged) {
  // The bad value stands in the middle of three cases, so the check has to look beyond the first
  // one. 490.5 is just past the 490 that other tests load without complaint, and a missing value
  // counts as out of range too.
  for (double bad : {490.5, StaMissingValue()}) {
    const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}, {13, bad, 42}, {13, 250, 42}}});
    const std::string before = Bytes(path);
    Browse(path);
    ExpectBox(QStringLiteral("Hibás adat"), kOutOfRange, PromptIcon::Warning);
    ExpectNothingOpen(path);
    EXPECT_EQ(Bytes(path), before);
  }
}

TEST_F(SeriesWindow, AFileWithoutCasesLoadsAndRuns) {
  // With no cases there is no value to check and nothing to measure, yet the load and the run both
  // have to finish and the result variable is still added.
  const auto path = Design({{"A", "B", "C"}, {}});
  Browse(path);
  ExpectLoaded(path);
  Start();
  ExpectBox(QStringLiteral("Mérések szimulációja"), kRunDone, PromptIcon::Information);
  const DataTable after = ReadDataFile(path);
  EXPECT_EQ(after.names.back(), "EREDMENY");
  EXPECT_TRUE(after.cases.empty());
}

TEST_F(SeriesWindow, ASecondRunAddsASecondResultVariable) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}, {240, 490, 100}}});
  Browse(path);
  Start();
  const DataTable first = ReadDataFile(path);
  Browse(path, {Choose({0, 1, 2})});  // four variables now: the dialog shows
  EXPECT_EQ(dialogShowings_, 1);
  ExpectLoaded(path);
  Start();
  const DataTable second = ReadDataFile(path);
  EXPECT_EQ(second.names, (std::vector<std::string>{"A", "B", "C", "EREDMENY", "EREDMENY"}));
  // The second run writes into its own variable at index 4. The results of the first run at index
  // 3 have to stay exactly as they were, although both variables have the same name.
  for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(second.cases[k][3], first.cases[k][3]);
}

TEST_F(SeriesWindow, CancellingTheFileDialogChangesNothingButTheName) {
  // An earlier name is put in so that the empty name afterwards can come from the cancelled dialog
  // alone.
  state().DataFileName = QStringLiteral("earlier.sta");
  Browse(std::nullopt);
  EXPECT_TRUE(state().DataFileName.isEmpty());
  EXPECT_TRUE(prompts().messages().empty());
  EXPECT_FALSE(state().FileIsOpen());
  ASSERT_EQ(prompts().fileRequests().size(), 1u);
  const FileRequest& request = prompts().fileRequests()[0];
  EXPECT_EQ(request.folder, QString::fromStdString(window_.DataFolder().string()));
  EXPECT_EQ(request.filters.value(0), QStringLiteral("STATISTICA adat fájl (*.sta)"));
  // A design has to exist already, so this dialog may not offer a new file, unlike the one for
  // result files.
  EXPECT_FALSE(request.mayCreate);
}

TEST_F(SeriesWindow, AFileThatCannotBeOpenedIsReported) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}}});
  // The test's own handle plays the other program that holds the file: the library refuses a
  // second opening, whoever has the first.
  const StaHandle held = StaOpenFile(path.c_str());
  Browse(path);
  StaCloseFile(held);
  ExpectBox(QStringLiteral("Fájlkezelési hiba"),
            QStringLiteral("A fájl megnyitása NEM sikerült !\r\n\r\nZárja be az adatfájlt a "
                           "Statistica programban.\r\nA fájlt egy másik program (vagy ez a "
                           "program) már megnyitotta."),
            PromptIcon::Warning);
  EXPECT_FALSE(state().FileIsOpen());

  const auto foreign = window_.DataFolder() / "idegen.sta";
  // The extension is right and the content is not, so the refusal has to come from reading the
  // file and not from its name.
  std::ofstream(foreign) << "not a data file";
  Browse(foreign);
  ASSERT_EQ(prompts().messages().size(), 1u);
  EXPECT_EQ(prompts().messages()[0].title, QStringLiteral("Fájlkezelési hiba"));
  EXPECT_FALSE(state().FileIsOpen());
}

TEST_F(SeriesWindow, BrowsingWhileAResultFileIsOpenIsRefused) {
  // Result files belong to the single measurement mode, so the test changes over to create one and
  // comes back with the file still open.
  form().Option1->click();
  window_.CreateResultFile(window_.DataFolder() / "eredmeny.sta");
  ASSERT_EQ(state().OpenFile, OpenDataFile::ResultFile);
  form().Option2->click();
  Browse(Design({{"A", "B", "C"}, {{13, 250, 42}}}));
  ExpectBox(QStringLiteral("Hiba"), QStringLiteral("Előbb be kell zárni a már megnyitott fájlt."),
            PromptIcon::Warning);
  EXPECT_EQ(state().OpenFile, OpenDataFile::ResultFile);
  // No file dialog was asked for, so the refusal comes before the user is made to choose a file in
  // vain.
  EXPECT_TRUE(prompts().fileRequests().empty());
}

TEST_F(SeriesWindow, BrowsingWhileADesignFileIsLoadedIsRefused) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}}});
  Browse(path);
  const StaHandle loaded = state().DataFileHandle;
  Browse(Design({{"A", "B", "C"}, {{13, 250, 42}}}, "masik.sta"));
  ExpectBox(QStringLiteral("Hiba"), QStringLiteral("Előbb be kell zárni a már megnyitott fájlt."),
            PromptIcon::Warning);
  // The first file stays loaded under its handle and can still be run: a refused Browse must not
  // disturb it.
  EXPECT_EQ(state().DataFileHandle, loaded);
  EXPECT_TRUE(form().Command6->isEnabled());
}

// "Start" works on the design file that the load checked, never on another file that has taken
// its place in the shared state.
TEST_F(SeriesWindow, StartRunsOnlyOnTheCheckedDesignFile) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}}});
  Browse(path);
  // The design file is closed behind the window's back, and KeepOpenFile then puts a result file
  // in its place. Start has to notice the exchange from the shared state, since the button was
  // enabled by the earlier load.
  StaCloseFile(state().DataFileHandle);
  const auto other = window_.DataFolder() / "eredmeny.sta";
  WriteDataFile(other, {{"X1", "X2", "X3", "EREDMENY"}, {{1, 2, 3, 4}}});
  const std::string before = Bytes(other);
  state().KeepOpenFile(StaOpenFile(other.c_str()), OpenDataFile::ResultFile);
  Start();
  EXPECT_TRUE(prompts().messages().empty());
  EXPECT_EQ(state().OpenFile, OpenDataFile::ResultFile);
  // Start left the other file open, so the test closes it and clears the state itself before it
  // compares the bytes.
  StaCloseFile(state().DataFileHandle);
  state().ForgetOpenFile();
  EXPECT_EQ(Bytes(other), before);
  EXPECT_EQ(ReadDataFile(path).names.size(), 3u);
}

// The run measures with its own copy of the factor values: the grid and FactorValue still agree
// afterwards, and "Számol" measures what the grid shows.
TEST(SeriesRunInWindow, AfterARunTheGridAndTheFactorValuesStillAgree) {
  WindowDriver window("definition_plain.txt");
  window.form().Option2->click();
  // A copy and not a reference, so that a change made by the run would show in the comparison.
  const std::vector<double> before = window.module1().model.FactorValue;
  const auto path = window.DataFolder() / "terv.sta";
  std::filesystem::create_directories(path.parent_path());
  // Neither case equals the start values 13, 250, 42. A run that measured through FactorValue
  // itself would leave 0, 210, 0 behind.
  WriteDataFile(path, {{"A", "B", "C"}, {{240, 490, 100}, {0, 210, 0}}});
  window.prompts().QueueFile(QString::fromStdString(path.string()));
  window.form().Command5->click();
  window.form().Command6->click();
  EXPECT_EQ(window.module1().model.FactorValue, before);
  EXPECT_EQ(window.Cell(1, 3), QStringLiteral("13"));
  window.form().Option1->click();
  window.EnterValue(3, QStringLiteral("42"));  // "Számol" is enabled by the first Enter
  window.Measure();
  EXPECT_NEAR(window.form().Text4->text().replace(',', '.').toDouble(), kAtStartValues, 1e-4);
}

TEST(SeriesRunInWindow, ACaseWithoutAResultLeavesTheFileAsItWas) {
  WindowDriver window("definition_sqrt.txt");
  window.form().Option2->click();
  const auto path = window.DataFolder() / "terv.sta";
  std::filesystem::create_directories(path.parent_path());
  // The first case gives a result and the second does not, so the run fails after it has already
  // measured something. The message counts cases from 1, and no part of the results may reach the
  // file.
  WriteDataFile(path, {{"A", "B", "C"}, {{240, 210, 0}, {13, 250, 42}}});
  const std::string before = Bytes(path);
  window.prompts().QueueFile(QString::fromStdString(path.string()));
  window.form().Command5->click();
  // Drops the box of the successful load, so that the one message below is the run's.
  window.prompts().Clear();
  window.form().Command6->click();
  ASSERT_EQ(window.prompts().messages().size(), 1u);
  EXPECT_EQ(window.prompts().messages()[0].title, QStringLiteral("Hibás adat"));
  EXPECT_TRUE(window.LastMessageText().startsWith(QStringLiteral("A 2. eset")));
  EXPECT_FALSE(window.module1().FileIsOpen());
  EXPECT_FALSE(window.form().Command6->isEnabled());
  EXPECT_EQ(Bytes(path), before);
}

TEST_F(SeriesWindow, AFailedWriteAtTheEndOfTheRunIsReportedAndTheFileIsAsItWas) {
  const DataTable design{{"A", "B", "C"}, {{13, 250, 42}}};
  const auto path = Design(design);
  Browse(path);
  ExpectLoaded(path);
  ScriptedIo io;
  io.FailAt(1, ENOSPC);
  {
    // The failing input and output is in force inside this block alone: the load above went
    // through undisturbed, and the checks below read the file normally again.
    datafile::ScopedFileIo failing(io);
    Start();
  }
  ASSERT_EQ(prompts().messages().size(), 1u);
  EXPECT_EQ(prompts().messages()[0].title, QStringLiteral("Fájlkezelési hiba"));
  EXPECT_TRUE(window_.LastMessageText().startsWith(QStringLiteral("Az eredmények mentése NEM")));
  ExpectNothingOpen(path);
  // The table equals the design, so not even an empty result variable is left in the file.
  EXPECT_EQ(ReadDataFile(path), design);
}

// A spreadsheet that has the design file open would write its own table back over the results:
// the load refuses the file, and a run whose file the spreadsheet opened since leaves it alone.
TEST_F(SeriesWindow, AFileOpenInASpreadsheetIsNeitherLoadedNorWritten) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}}}, "terv.csv");
  const auto owner = window_.DataFolder() / ".~lock.terv.csv#";
  // LibreOffice puts such a lock file beside an open document. Its first field is the user's name,
  // which the warning has to repeat.
  std::ofstream(owner) << "Kiss Anna,kissa,gep12,15.12.2026 20:10,file:///x;";
  Browse(path);
  ASSERT_EQ(prompts().messages().size(), 1u);
  EXPECT_EQ(prompts().messages()[0].title, QStringLiteral("Fájlkezelési hiba"));
  EXPECT_TRUE(window_.LastMessageText().contains(QStringLiteral("LibreOffice programban")));
  EXPECT_TRUE(window_.LastMessageText().contains(QStringLiteral("Kiss Anna")));
  EXPECT_FALSE(state().FileIsOpen());

  std::filesystem::remove(owner);
  Browse(path);
  ExpectLoaded(path);
  const std::string before = Bytes(path);
  // Excel marks an open file with a "~$" file of this kind. It appears after the load has
  // succeeded, so the run has to look for it again before writing.
  std::ofstream(window_.DataFolder() / "~$terv.csv") << "\x05kissa";
  Start();
  ASSERT_EQ(prompts().messages().size(), 1u);
  EXPECT_EQ(prompts().messages()[0].title, QStringLiteral("Fájlkezelési hiba"));
  EXPECT_TRUE(window_.LastMessageText().contains(QStringLiteral("Excel programban")));
  EXPECT_EQ(Bytes(path), before);
}

// The commonest teaching design: whole levels, exported tab-separated under Hungarian number
// settings. The results come with decimal commas, as that spreadsheet reads numbers.
TEST_F(SeriesWindow, WholeNumbersInATabFileGetResultsWithTheSettingsDecimalMark) {
  const auto path = window_.DataFolder() / "terv.csv";
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps the tabs and the \r\n line ends as written here. The whole numbers contain
  // no decimal mark, so the file itself gives no hint which one it uses.
  std::ofstream(path, std::ios::binary) << "A\tB\tC\r\n13\t250\t42\r\n13\t250\t42\r\n";
  Browse(path);
  ExpectLoaded(path);
  Start();
  ExpectBox(QStringLiteral("Mérések szimulációja"), kRunDone, PromptIcon::Information);
  const std::string after = Bytes(path);
  EXPECT_EQ(after.find('.'), std::string::npos) << after;
  // Tabs separate the columns and the factors are whole, so the two commas are the decimal marks
  // of the two results, one per case.
  EXPECT_EQ(std::count(after.begin(), after.end(), ','), 2) << after;
}

// Records the widths that the bar takes while it is shown, and the paint events it gets.
class BarWatcher final : public QObject {
 public:
  explicit BarWatcher(QWidget& bar) { bar.installEventFilter(this); }
  std::vector<int> widths;
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* bar = static_cast<QWidget*>(watched);
    // Width changes of the hidden bar are left out, so setting it back before or after a run does
    // not count as progress.
    if (event->type() == QEvent::Resize && bar->isVisible()) widths.push_back(bar->width());
    if (event->type() == QEvent::Paint) ++paints;
    // The watcher only looks on; returning true would keep the event from the bar, which would
    // then not be painted.
    return false;
  }
};

TEST_F(SeriesWindow, TheBarFillsTheTrackAtTheLastValueAndTheLastCase) {
  DataTable design{{"Run", "A", "B", "C", "Order"}, {}};
  // The factors are three of five variables: the check goes through 1500 values of 2500. A bar
  // reckoned on all the variables would stop at 60 percent of the track instead of filling it.
  for (int k = 0; k < 500; ++k) design.cases.push_back({0, 13, 250, 42, 0});
  const auto path = Design(design);
  BarWatcher check(*form().Shape2);
  Browse(path, {Choose({1, 2, 3})});
  ExpectLoaded(path);
  ASSERT_FALSE(check.widths.empty());
  EXPECT_EQ(check.widths.back(), form().Shape1->width());
  // The bar may stand still between two steps but must not go back.
  EXPECT_TRUE(std::is_sorted(check.widths.begin(), check.widths.end()));
  EXPECT_GT(check.paints, 0);

  // A second watcher starts with an empty record, so the widths of the check cannot pass for those
  // of the run.
  BarWatcher run(*form().Shape2);
  Start();
  ASSERT_FALSE(run.widths.empty());
  EXPECT_EQ(run.widths.back(), form().Shape1->width());
  EXPECT_FALSE(form().Shape2->isVisible());
}

// Clicks and keys that arrive while the check runs are dropped: no other command runs.
TEST_F(SeriesWindow, NoOtherCommandRunsWhileTheCheckRuns) {
  const auto path = Design({{"A", "B", "C"}, {{13, 250, 42}, {13, 250, 42}}});
  int exits = 0;
  QObject::connect(form().Command2, &QPushButton::clicked, [&exits] { ++exits; });
  const QPoint centre = form().Command2->rect().center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Posted and not sent: the press and the release wait in the queue until events are processed,
    // which lets them arrive in the middle of the load. The queue takes ownership of the events.
    QApplication::postEvent(form().Command2,
                            new QMouseEvent(type, centre, form().Command2->mapToGlobal(centre),
                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  }
  Browse(path);
  ExpectLoaded(path);
  // A click that was merely put off would be delivered here and counted, so the zero below means
  // that it was dropped.
  QApplication::processEvents();
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(form().isVisible());
}

TEST(SeriesModeSwitch, OfferedByTheDefinitionAndSwitchingTheFrames) {
  // Uses its own window and not the fixture, which would have clicked Option2 before the initial
  // state could be seen.
  WindowDriver window("definition_series.txt");
  Form1& form = window.form();
  EXPECT_TRUE(form.Option1->isVisible());
  EXPECT_TRUE(form.Option2->isVisible());
  EXPECT_TRUE(form.Option1->isChecked());
  EXPECT_TRUE(form.Frame4->isVisible());
  EXPECT_FALSE(form.Frame1->isVisible());
  form.Option2->click();
  EXPECT_TRUE(form.Frame1->isVisible());
  EXPECT_FALSE(form.Frame4->isVisible());
  EXPECT_EQ(form.Frame1->geometry(), TwipsRect(0, 360, 6015, 4815));
  // A click on the mode that is already chosen must not switch the frames back.
  form.Option2->click();
  EXPECT_TRUE(form.Frame1->isVisible());
  form.Option1->click();
  EXPECT_TRUE(form.Frame4->isVisible());
  EXPECT_FALSE(form.Frame1->isVisible());
}

TEST(SeriesModeSwitch, HiddenWithThisBuildsDefinition) {
  // Without series mode in the definition neither choice is offered, and the frame for single
  // measurements is simply there.
  WindowDriver window("definition_sigma0.txt");
  EXPECT_FALSE(window.form().Option1->isVisible());
  EXPECT_FALSE(window.form().Option2->isVisible());
  EXPECT_FALSE(window.form().Frame1->isVisible());
  EXPECT_TRUE(window.form().Frame4->isVisible());
}

}  // namespace
}  // namespace meresszim::testing
