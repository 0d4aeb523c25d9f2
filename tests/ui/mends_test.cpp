// Where the window does better than the program it follows: a design file is never written by
// single-measurement commands, failed writes and unknown files are reported, a measurement the
// model cannot compute is refused, and an existing file is never replaced without asking.

#include <gtest/gtest.h>

#include <cerrno>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "datafile/sta.h"
#include "tests/ui/window_driver.h"
#include "ui/messages.h"
#include "ui/path_label.h"

namespace meresszim::testing {
namespace {

// The whole content of a file, so that "unchanged" can be checked byte for byte.
std::string Bytes(const std::filesystem::path& path) { return ReadBytes(path.string()); }

// A design file as the series mode leaves it after a successful load: open, and recorded as a
// design file.
class DesignFileOpen : public ::testing::Test {
 protected:
  // Builds the state by hand: a file of three variables and two cases is written, opened and
  // handed to the module as a design file. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    path_ = window_.folder() / "terv.sta";
    WriteDataFile(path_, {{"A", "B", "C"}, {{13, 250, 42}, {120, 350, 50}}});
    // Taken before the file is opened, so that a change made by opening it would be noticed as
    // well.
    before_ = Bytes(path_);
    const StaHandle file = StaOpenFile(path_.c_str());
    ASSERT_NE(file, 0) << StaLastError();
    window_.module1().KeepOpenFile(file, OpenDataFile::DesignFile);
    window_.EnterValue(1, QStringLiteral("13"));  // "Számol" enabled
  }

  WindowDriver window_;
  std::filesystem::path path_;
  std::string before_;
};

// The case count must still be the two from SetUp after two measurements. The bytes are compared
// only after "Kilép", so that a save made on closing would show too.
TEST_F(DesignFileOpen, MeasuringShowsTheResultAndLogsNothing) {
  window_.Measure();
  window_.Measure();
  EXPECT_FALSE(window_.form().Text4->text().isEmpty());
  EXPECT_EQ(StaGetNCases(window_.module1().DataFileHandle), 2);
  window_.form().Command2->click();
  EXPECT_EQ(Bytes(path_), before_);
}

// The refusal must come before the file dialog, hence no file request, and must leave both the
// handle and its record as a design file in place.
TEST_F(DesignFileOpen, Command3RefusesAndLeavesTheFileOpen) {
  window_.form().Command3->click();
  EXPECT_TRUE(window_.prompts().fileRequests().empty());
  ASSERT_EQ(window_.prompts().messages().size(), 1u);
  EXPECT_EQ(window_.prompts().messages()[0].title, QStringLiteral("Hiba"));
  EXPECT_EQ(window_.prompts().messages()[0].text,
            QStringLiteral("Előbb be kell zárni a már megnyitott fájlt."));
  EXPECT_EQ(window_.module1().OpenFile, OpenDataFile::DesignFile);
  EXPECT_EQ(StaGetNCases(window_.module1().DataFileHandle), 2);
}

TEST_F(DesignFileOpen, EitherExitClosesItUnchanged) {
  // Leaves by closing the window; the measuring test above leaves by the "Kilép" button.
  window_.form().close();
  EXPECT_FALSE(window_.module1().FileIsOpen());
  EXPECT_EQ(Bytes(path_), before_);
  // Opening it again proves the release, because a file that is still open refuses a second
  // opening with 0.
  const StaHandle again = StaOpenFile(path_.c_str());  // released
  EXPECT_NE(again, 0);
  StaCloseFile(again);
}

TEST(SaveFailure, WarnsWithTheReasonAndKeepsResultAndFile) {
  WindowDriver window;
  Form1& form = window.form();
  const auto path = window.DataFolder() / "eredmeny.sta";
  window.CreateResultFile(path);
  // Put in place only after the result file exists, so that the error meets the saving of the
  // measurement and not the creation of the file. Being declared last, the scope also ends before
  // io and the window are destroyed.
  ScriptedIo io;
  io.FailAt(1, ENOSPC);  // the disk is full
  datafile::ScopedFileIo scoped(io);
  window.Measure();

  ASSERT_EQ(window.prompts().messages().size(), 1u);
  const MessageRequest& box = window.prompts().messages()[0];
  EXPECT_EQ(box.title, QStringLiteral("Fájlkezelési hiba"));
  const QString headline = QStringLiteral("Az eredmény mentése NEM sikerült!\r\n\r\n");
  EXPECT_TRUE(box.text.startsWith(headline)) << box.text.toStdString();
  // The reason's wording belongs to the library, so the test only requires that some text follows
  // the headline.
  EXPECT_GT(box.text.size(), headline.size());  // the library's reason follows
  EXPECT_EQ(box.icon, PromptIcon::Warning);
  // A failed save loses nothing on screen: the result stays readable, and the file stays open with
  // its path shown and the button offering to close it.
  EXPECT_FALSE(form.Text4->text().isEmpty());
  EXPECT_EQ(form.Label1->text(), QString::fromStdString(path.string()));
  EXPECT_EQ(form.Command3->text(), QStringLiteral("Fájl bezárása"));
  EXPECT_TRUE(window.module1().FileIsOpen());
}

TEST(UnknownFile, NotADataFileOfOursIsNamedAsSuch) {
  TempFolder folder;
  const auto path = folder / "idegen.sta";
  WriteBytes(path.string(), "ez nem adatfájl\n");
  // The order matters: the text functions below describe the latest failure, so no other data file
  // call may come between this one and them.
  ASSERT_EQ(StaOpenFile(path.c_str()), 0);
  ASSERT_EQ(StaLastFailure(), StaFailure::NotDataFile);
  EXPECT_EQ(
      ToQString(LastOpenFailureText()),
      QStringLiteral("A fájl nem nyitható meg: ismeretlen formátumú vagy sérült adatfájl.\r\n") +
          QString::fromStdString(StaLastError()));
  EXPECT_TRUE(ToQString(LastOpenFailureText()).contains(QStringLiteral("ismeretlen fájlformátum")));
}

TEST(UnknownFile, ALockedFileStillAsksToCloseItInTheStatisticsProgram) {
  TempFolder folder;
  const auto path = folder / "nyitva.sta";
  // The handle is kept open on purpose: it is what makes the second opening fail, even within the
  // same process. The message then differs from the one for an unknown format, since closing the
  // file elsewhere would help here.
  const StaHandle open = StaCreateFile(1, 1, path.c_str());
  ASSERT_NE(open, 0);
  EXPECT_EQ(StaOpenFile(path.c_str()), 0);
  EXPECT_EQ(ToQString(LastOpenFailureText()),
            QStringLiteral("A fájl megnyitása NEM sikerült !\r\n\r\nZárja be az adatfájlt a "
                           "Statistica programban.\r\nA fájlt egy másik program (vagy ez a "
                           "program) már megnyitotta."));
  StaCloseFile(open);
}

TEST(NotComputable, WarnsAndNeitherShowsNorLogsAResult) {
  // Without error, the square root of this experiment leaves its domain at the start values.
  WindowDriver window("definition_sqrt.txt");
  Form1& form = window.form();
  const auto path = window.DataFolder() / "eredmeny.sta";
  window.CreateResultFile(path);
  // Moves two factors to values for which the root exists, so that a good measurement comes first.
  window.EnterValue(1, QStringLiteral("240"));
  window.EnterValue(2, QStringLiteral("210"));
  window.Measure();
  // Without this check, a warning from the first measurement could be mistaken for the one
  // expected below.
  ASSERT_TRUE(window.prompts().messages().empty());
  // Kept for comparison: the refused measurement must leave the last good result alone, although
  // it empties the result box.
  const double computed = window.module1().LastResult;

  window.EnterValue(1, QStringLiteral("13"));
  window.Measure();
  ASSERT_EQ(window.prompts().messages().size(), 1u);
  const MessageRequest& box = window.prompts().messages()[0];
  EXPECT_EQ(box.title, QStringLiteral("Hibás adat"));
  EXPECT_EQ(box.text,
            QStringLiteral("A mérés eredménye ezekkel a faktorértékekkel nem számítható ki."));
  EXPECT_EQ(box.icon, PromptIcon::Warning);
  EXPECT_TRUE(form.Text4->text().isEmpty());
  EXPECT_EQ(window.module1().LastResult, computed);
  EXPECT_EQ(StaGetNCases(window.module1().DataFileHandle), 2);  // one logged, one blank
}

// An existing file chosen for a new result file.
class Overwrite : public ::testing::Test {
 protected:
  // An old file with one variable and three cases, closed again and unlike what the program
  // creates, so that a replacement is easy to tell.
  void SetUp() override {
    path_ = window_.folder() / "regi.sta";
    WriteDataFile(path_, {{"R"}, {{1}, {2}, {3}}});
    before_ = Bytes(path_);
  }

  // Both answers have to be queued before the click, because the click itself asks for the file
  // and then puts the question.
  void ChooseExisting(PromptAnswer answer) {
    window_.prompts().QueueFile(QString::fromStdString(path_.string()));
    window_.prompts().QueueAnswer(answer);
    window_.form().Command3->click();
  }

  // The question must be the first message. A failed ASSERT in here ends only this helper, and the
  // calling test goes on.
  void ExpectQuestionAsked() {
    ASSERT_FALSE(window_.prompts().messages().empty());
    const MessageRequest& question = window_.prompts().messages()[0];
    EXPECT_EQ(question.title, QStringLiteral("Fájl megnyitása"));
    EXPECT_EQ(question.text, QStringLiteral("A kiválasztott fájl már létezik. Felülírja?"));
    EXPECT_EQ(question.buttons, PromptButtons::YesNo);
  }

  WindowDriver window_;
  std::filesystem::path path_;
  std::string before_;
};

TEST_F(Overwrite, NoLeavesEverythingAsACancelledDialog) {
  ChooseExisting(PromptAnswer::No);
  ExpectQuestionAsked();
  EXPECT_FALSE(window_.module1().FileIsOpen());
  // After "No" the chosen path must not linger as the data file's name, and the button still
  // offers to open a file.
  EXPECT_TRUE(window_.module1().DataFileName.isEmpty());
  EXPECT_EQ(window_.form().Command3->text(), QStringLiteral("Fájl megnyitása..."));
  EXPECT_EQ(Bytes(path_), before_);
}

TEST_F(Overwrite, YesReplacesTheFile) {
  ChooseExisting(PromptAnswer::Yes);
  ExpectQuestionAsked();
  ASSERT_TRUE(window_.module1().FileIsOpen());
  // Closes the new file before it is read back.
  window_.form().Command3->click();
  const DataTable table = ReadDataFile(path_);
  // One variable for each of the three factors and one for the result; neither the old variable
  // "R" nor its three cases remain.
  EXPECT_EQ(table.names, (std::vector<std::string>{"X1", "X2", "X3", "EREDMENY"}));
  EXPECT_TRUE(table.cases.empty());
}

// The error strikes after the user has agreed to the replacement. The old content must therefore
// stay in place until the new file has been written, or a full disk would cost the user both.
TEST_F(Overwrite, TheOldFileStaysWholeWhenTheNewOneCannotBeWritten) {
  ScriptedIo io;
  io.FailAt(1, ENOSPC);  // the disk is full
  datafile::ScopedFileIo scoped(io);
  ChooseExisting(PromptAnswer::Yes);
  // The first message is the question and the second the error, so index 1 below is the failure.
  ASSERT_EQ(window_.prompts().messages().size(), 2u);
  EXPECT_EQ(window_.prompts().messages()[1].title, QStringLiteral("Fájlkezelési hiba"));
  EXPECT_FALSE(window_.module1().FileIsOpen());
  EXPECT_EQ(Bytes(path_), before_);
}

TEST_F(Overwrite, ANewFileIsCreatedWithoutAQuestion) {
  // The path does not exist yet, so no question may appear; an empty message list also rules out a
  // warning.
  window_.CreateResultFile(window_.DataFolder() / "uj.csv");
  EXPECT_TRUE(window_.prompts().messages().empty());
  EXPECT_TRUE(window_.module1().FileIsOpen());
}

}  // namespace
}  // namespace meresszim::testing
