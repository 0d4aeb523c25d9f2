// "Számol", the result file and the two exit paths.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "datafile/sta.h"
#include "model/number_text.h"
#include "tests/datafile/datafile_test_support.h"
#include "tests/ui/window_driver.h"
#include "ui/data_file_dialog.h"
#include "ui/path_label.h"

namespace meresszim::testing {
namespace {

// This build's experiment without error: its results are the reciprocals of the model values.
constexpr double kAtStartValues = 1.0 / 765.4834;
constexpr double kAt120_350_50 = 1.0 / 317.18;

// LastResult is compared within a tolerance, as the expected value comes from a rounded one. The
// text box is compared exactly, with LastResult itself written with a decimal comma.
void ExpectResult(WindowDriver& window, double expected) {
  EXPECT_NEAR(window.module1().LastResult, expected, 1e-8 * expected);  // model values to 4 places
  EXPECT_EQ(window.form().Text4->text(),
            QString::fromStdString(NumberText(window.module1().LastResult, ',')));
}

void SetFactors(WindowDriver& window, const char* x1, const char* x2, const char* x3) {
  window.EnterValue(1, QString::fromLatin1(x1));
  window.EnterValue(2, QString::fromLatin1(x2));
  window.EnterValue(3, QString::fromLatin1(x3));
}

// Gives a braced list the type of a table row, so that it can be compared inside EXPECT_EQ.
std::vector<double> Case(std::initializer_list<double> values) { return values; }

TEST(Measure, WithoutAResultFileShowsTheResultAndTouchesNoFile) {
  WindowDriver window;
  window.EnterValue(1, QStringLiteral("13"));  // the first Enter enables "Számol"
  ScriptedIo io;
  // Put in place after the entry, so the counters cover the measurement alone.
  datafile::ScopedFileIo scoped(io);
  window.Measure();
  ExpectResult(window, kAtStartValues);
  EXPECT_EQ(io.counts().reads, 0);
  EXPECT_EQ(io.writingCalls(), 0);
  EXPECT_TRUE(window.prompts().messages().empty());
}

TEST(Measure, RefusedEntryEnablesTheButtonAndTheMeasurementUsesThePreviousValue) {
  WindowDriver window;
  window.EnterValue(1, QStringLiteral("999"));
  // The refused 999 leaves the editor open, and Escape leaves it without a new value. The factor
  // is still 13, so the result is that of the start values.
  window.PressInEditor(Qt::Key_Escape);
  ASSERT_TRUE(window.form().Command1->isEnabled());
  window.Measure();
  ExpectResult(window, kAtStartValues);
}

TEST(ResultFile, TheDialogStartsInTheDataFolderWithTheBinaryFormatFirst) {
  WindowDriver window;
  window.form().Command3->click();  // cancelled
  ASSERT_EQ(window.prompts().fileRequests().size(), 1u);
  const FileRequest& request = window.prompts().fileRequests()[0];
  EXPECT_EQ(request.folder.toStdString(), window.DataFolder().string());
  EXPECT_TRUE(std::filesystem::is_directory(window.DataFolder()));
  EXPECT_EQ(request.filters.value(0), QStringLiteral("STATISTICA adat fájl (*.sta)"));
  // One filter for each format the data-file library writes, the binary one first.
  const QStringList patterns = {QStringLiteral("(*.sta)"), QStringLiteral("(*.csv)"),
                                QStringLiteral("(*.xlsx)"), QStringLiteral("(*.sav)"),
                                QStringLiteral("(*.dta)")};
  ASSERT_EQ(request.filters.size(), patterns.size());
  for (qsizetype k = 0; k < patterns.size(); ++k) {
    EXPECT_TRUE(request.filters[k].endsWith(patterns[k])) << request.filters[k].toStdString();
  }
  EXPECT_TRUE(request.mayCreate);
}

TEST(ResultFile, TheDataFolderMovesToTheHomeFolderWhenTheProgramsCannotHoldIt) {
  TempFolder folder;
  // A plain file stands where the program's folder should be. No folder can be made under a file,
  // whatever the permissions, so this works for root as well.
  WriteBytes(folder.File("nem-mappa"), "");
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", QByteArray::fromStdString(folder.path()));
  const QString chosen = DataFolder(QString::fromStdString(folder.File("nem-mappa")));
  // The environment belongs to the whole process, so HOME is put back before the checks and later
  // tests find it unchanged.
  qputenv("HOME", home);
  EXPECT_EQ(chosen.toStdString(), folder.File("Adatok"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Adatok"));
}

// The data folder that DataFolder chooses for a program in `programFolder`, with HOME set to
// `home`. Root may write into a read-only folder, so as root the choice is made in a child process
// under the unprivileged account "nobody", where a folder's permissions hold.
std::string ChosenDataFolder(const std::string& programFolder, const std::string& home) {
  auto choose = [&] {
    qputenv("HOME", QByteArray::fromStdString(home));
    return DataFolder(QString::fromStdString(programFolder)).toStdString();
  };
  const QByteArray savedHome = qgetenv("HOME");
  if (::geteuid() != 0) {
    std::string chosen = choose();
    qputenv("HOME", savedHome);
    return chosen;
  }
  // The child has its own copy of the memory, so its choice comes back through a pipe. For the
  // same reason the HOME that it sets does not reach this process.
  int pipe[2];
  if (::pipe(pipe) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    ::close(pipe[0]);
    // The group goes first, because after setuid the process may no longer change it. The child
    // leaves through _exit, which skips the exit handlers and the buffered output that it
    // inherited from the test program.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
    const std::string chosen = choose();
    const bool written =
        ::write(pipe[1], chosen.data(), chosen.size()) == static_cast<ssize_t>(chosen.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string chosen;
  char buffer[4096];
  // read() returns 0 once every writing end is closed. That is why this process closes its own end
  // first; otherwise the loop would wait forever after the child had finished.
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) chosen.append(buffer, got);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The text in brackets can never equal a folder, so a failed child makes the caller's comparison
  // fail and shows the reason.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? chosen : "(the child process failed)";
}

TEST(ResultFile, AReadOnlyDataFolderBesideTheProgramSendsItToTheHomeFolder) {
  TempFolder folder;
  namespace fs = std::filesystem;
  fs::create_directories(folder / "prog/Adatok");
  fs::create_directories(folder / "home");
  // Open to everyone but the read-only folder, so that an unprivileged account may choose.
  fs::permissions(folder.path(), fs::perms::all);
  fs::permissions(folder / "prog", fs::perms::all);
  fs::permissions(folder / "home", fs::perms::all);
  // Nobody gets write permission: its absence for the owner stops an ordinary user who runs the
  // tests, and its absence for the others stops the account "nobody".
  fs::permissions(folder / "prog/Adatok", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  const std::string chosen = ChosenDataFolder(folder.File("prog"), folder.File("home"));
  fs::permissions(folder / "prog/Adatok", fs::perms::owner_all);
  EXPECT_EQ(chosen, folder.File("home/Adatok"));
}

TEST(ResultFile, AnInstalledProgramsDataFolderIsInTheUsersDocuments) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "usr/bin");
  // The share/meresszim folder next to bin gives the program the layout of an installed one, which
  // the other tests do not have.
  std::filesystem::create_directories(folder / "usr/share/meresszim");
  std::filesystem::create_directories(folder / "home");
  const QByteArray home = qgetenv("HOME");
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(folder.File("home")));
  qunsetenv("XDG_CONFIG_HOME");  // no user-dirs.dirs: the documents folder is ~/Documents
  const QString chosen = DataFolder(QString::fromStdString(folder.File("usr/bin")));
  qputenv("HOME", home);
  // A null array means that the variable was not set at all. It then stays unset, which is not the
  // same as setting it to an empty text.
  if (!config.isNull()) qputenv("XDG_CONFIG_HOME", config);
  EXPECT_EQ(chosen.toStdString(), folder.File("home/Documents/Adatok"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "home/Documents/Adatok"));
  EXPECT_FALSE(std::filesystem::exists(folder / "usr/bin/Adatok"));
}

TEST(ResultFile, CreationNamesTheVariablesAndEnablesMeasuring) {
  WindowDriver window;
  Form1& form = window.form();
  const auto path = window.DataFolder() / "eredmeny.sta";
  window.CreateResultFile(path);
  EXPECT_EQ(form.Command3->text(), QStringLiteral("Fájl bezárása"));
  EXPECT_EQ(form.Label1->text(), QString::fromStdString(path.string()));
  EXPECT_TRUE(form.Command1->isEnabled());
  ASSERT_TRUE(window.module1().FileIsOpen());
  const StaHandle file = window.module1().DataFileHandle;
  EXPECT_EQ(StaGetNVars(file), 4);
  // An open result file always ends in one blank case, which the next measurement fills before a
  // new blank one is added. So the count is 1 here and 3 after two measurements, and closing drops
  // the blank one again.
  EXPECT_EQ(StaGetNCases(file), 1);
  // Starts as 0, which is not a missing value, so the check below proves that the library wrote
  // the blank.
  double blank = 0;
  StaGetData(file, 4, 1, &blank);
  EXPECT_TRUE(StaIsMissing(blank));

  form.Command3->click();
  const DataTable table = ReadDataFile(path);
  EXPECT_EQ(table.names, (std::vector<std::string>{"X1", "X2", "X3", "EREDMENY"}));
  EXPECT_TRUE(table.cases.empty());  // created and never used: names, no cases
}

// Each way of finishing a result file leaves the same file: the measurements in the order taken.
enum class Finish { CloseButton, ExitButton, CloseBox };

// Names the way of finishing in test output.
void PrintTo(Finish finish, std::ostream* os) {
  // The names are looked up by the value of the enumerator, so they have to stand in the same
  // order as in Finish.
  constexpr const char* kNames[] = {"CloseButton", "ExitButton", "CloseBox"};
  *os << kNames[static_cast<int>(finish)];
}

// Each test gets a way of finishing and a file extension, so every way is tried with every format.
class ResultFileFinish : public ::testing::TestWithParam<std::tuple<Finish, std::string>> {};

TEST_P(ResultFileFinish, TwoMeasurementsAreLoggedInOrder) {
  const auto [finish, extension] = GetParam();
  WindowDriver window;
  Form1& form = window.form();
  const auto path = window.DataFolder() / (std::string("eredmeny") + extension);
  window.CreateResultFile(path);
  // Nothing has been entered yet, so this measures the start values 13, 250, 42, which the first
  // logged case has to show.
  window.Measure();
  // Kept now, because the next measurement overwrites LastResult.
  const double first = window.module1().LastResult;
  SetFactors(window, "120", "350", "50");
  window.Measure();
  const double second = window.module1().LastResult;
  ExpectResult(window, kAt120_350_50);
  EXPECT_EQ(StaGetNCases(window.module1().DataFileHandle), 3);  // and the blank last one

  switch (finish) {
    // This way alone leaves the window open: the button and the label go back to offering a file,
    // while measuring stays enabled and the last result stays in view.
    case Finish::CloseButton:
      form.Command3->click();
      EXPECT_EQ(form.Command3->text(), QStringLiteral("Fájl megnyitása..."));
      EXPECT_EQ(form.Label1->text(), kCreateFilePrompt);
      EXPECT_TRUE(form.Command1->isEnabled());
      EXPECT_FALSE(form.Text4->text().isEmpty());
      break;
    case Finish::ExitButton:
      form.Command2->click();
      EXPECT_FALSE(form.isVisible());
      break;
    case Finish::CloseBox:
      form.close();
      EXPECT_FALSE(form.isVisible());
      break;
  }
  EXPECT_FALSE(window.module1().FileIsOpen());
  const DataTable table = ReadDataFile(path);
  EXPECT_EQ(table.names, (std::vector<std::string>{"X1", "X2", "X3", "EREDMENY"}));
  ASSERT_EQ(table.cases.size(), 2u);
  // The comparison is exact, so each format has to give back the very same doubles, without
  // rounding the results.
  EXPECT_EQ(table.cases[0], Case({13, 250, 42, first}));
  EXPECT_EQ(table.cases[1], Case({120, 350, 50, second}));
}

INSTANTIATE_TEST_SUITE_P(EachPathAndFormat, ResultFileFinish,
                         ::testing::Combine(::testing::Values(Finish::CloseButton,
                                                              Finish::ExitButton, Finish::CloseBox),
                                            ::testing::ValuesIn(testing::EveryExtension())),
                         [](const auto& info) {
                           // The first part comes from PrintTo above. substr(1) drops the dot of
                           // the extension, because a test name may hold letters, digits and
                           // underscores alone: ".sta" with CloseButton gives CloseButtonsta.
                           return ::testing::PrintToString(std::get<0>(info.param)) +
                                  std::get<1>(info.param).substr(1);
                         });

TEST(ResultFile, AfterClosingMeasuringGoesOnWithoutLogging) {
  WindowDriver window;
  const auto path = window.DataFolder() / "eredmeny.sta";
  window.CreateResultFile(path);
  window.Measure();
  window.form().Command3->click();
  window.Measure();
  ExpectResult(window, kAtStartValues);
  // One case for two measurements: the second came after the file was closed.
  EXPECT_EQ(ReadDataFile(path).cases.size(), 1u);
}

TEST(ResultFile, CancelledDialogChangesNothingAndEmptiesTheFileName) {
  WindowDriver window;
  Form1& form = window.form();
  // Creating and closing a file first leaves its name in DataFileName, so that the cancelled
  // dialog has something to empty.
  window.CreateResultFile(window.DataFolder() / "elso.sta");
  form.Command3->click();
  ASSERT_FALSE(window.module1().DataFileName.isEmpty());

  form.Command3->click();  // the dialog is cancelled
  EXPECT_TRUE(window.module1().DataFileName.isEmpty());
  EXPECT_FALSE(window.module1().FileIsOpen());
  EXPECT_EQ(form.Command3->text(), QStringLiteral("Fájl megnyitása..."));
  EXPECT_EQ(form.Label1->text(), kCreateFilePrompt);
}

TEST(ResultFile, FailedCreationWarnsAndLeavesMeasuringAsItWas) {
  WindowDriver window;
  Form1& form = window.form();
  const auto path = window.folder() / "zarolt.sta";
  // The file exists and is held open, so the user is first asked about replacing it, and the
  // creation fails after the Yes.
  const StaHandle elsewhere = StaCreateFile(2, 1, path.c_str());  // open in another program
  ASSERT_NE(elsewhere, 0);
  window.prompts().QueueFile(QString::fromStdString(path.string()));
  window.prompts().QueueAnswer(PromptAnswer::Yes);  // replace it
  form.Command3->click();
  StaCloseFile(elsewhere);

  ASSERT_EQ(window.prompts().messages().size(), 2u);
  // Message 0 is the question about replacing the file; the warning follows it.
  const MessageRequest& box = window.prompts().messages()[1];
  EXPECT_EQ(box.title, QStringLiteral("Fájlkezelési hiba"));
  EXPECT_EQ(box.text, QStringLiteral("A fájl megnyitása NEM sikerült !\r\n\r\n"
                                     "Zárja be az adatfájlt a Statistica programban.\r\n"
                                     "A fájlt egy másik program (vagy ez a program) már "
                                     "megnyitotta."));
  EXPECT_EQ(box.icon, PromptIcon::Warning);
  EXPECT_FALSE(window.module1().FileIsOpen());
  // No value has been entered and no file created, so nothing has enabled the button, and the
  // failure must not do so either.
  EXPECT_FALSE(form.Command1->isEnabled());
  EXPECT_EQ(form.Command3->text(), QStringLiteral("Fájl megnyitása..."));
  EXPECT_EQ(form.Label1->text(), kCreateFilePrompt);
}

// A result file that a spreadsheet opens meanwhile is not written under it: the measurement is
// shown, and the warning says where to close the file first.
TEST(ResultFile, AFileOpenedInASpreadsheetIsNotWrittenUnderIt) {
  WindowDriver window;
  const auto path = window.DataFolder() / "eredmeny.csv";
  window.CreateResultFile(path);
  const std::string before = ReadBytes(path.string());
  // The lock file appears after the result file was created, so the look for it has to be repeated
  // at each measurement. Its first field is empty here, and the warning names the user from the
  // second one.
  WriteBytes((window.DataFolder() / ".~lock.eredmeny.csv#").string(), ",kissa,gep12,x,y;");
  window.prompts().Clear();
  window.Measure();
  ASSERT_EQ(window.prompts().messages().size(), 1u);
  const QString text = window.prompts().messages()[0].text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Az eredmény mentése NEM sikerült!")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("LibreOffice programban (felhasználó: kissa)")));
  EXPECT_FALSE(window.form().Text4->text().isEmpty());
  // The measurement is shown but not logged: not a byte of the file may change under the
  // spreadsheet.
  EXPECT_EQ(ReadBytes(path.string()), before);
}

TEST(Exit, WithoutAnOpenFileMakesNoLibraryCall) {
  WindowDriver window;
  ScriptedIo io;
  // Counting starts when the window is already up, so the zeros below speak for the exit alone.
  datafile::ScopedFileIo scoped(io);
  window.form().Command2->click();
  EXPECT_EQ(io.counts().reads, 0);
  EXPECT_EQ(io.writingCalls(), 0);
  EXPECT_FALSE(window.form().isVisible());
}

}  // namespace
}  // namespace meresszim::testing
