// The "Súgó" button's help: the program folder's Sugo.chm at Sugo.htm, one help object.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "help/help_viewer.h"
#include "help/help_viewer_window.h"
#include "help/program_help.h"
#include "tests/support/scripted_prompts.h"

namespace meresszim::testing {
namespace {

// A press of the button is a call to ShowProgramHelp, which fills the caller's HelpViewer pointer
// on first use and shows the topic through the viewer that ProgramHelpViewer returns. The tests
// compare the help object, that viewer's list of windows and the boxes caught by prompts_. The
// windows belong to the shared viewer and not to the fixture, so each test has to close them at
// its end. ProgramHelpFileTest checks the choice of the help file by itself, without opening a
// window.
class ShowProgramHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before the first press, so that registry lookups go to the temporary folder and
    // not to the user's own store.
    ASSERT_EQ(setenv("MERESSZIM_REGISTRY_DIR",
                     temp_.filePath(QStringLiteral("store")).toUtf8().constData(), 1),
              0);
  }
  void TearDown() override {
    unsetenv("MERESSZIM_REGISTRY_DIR");
    // Without this the windows would stay in the viewer's list, and the next test that expects
    // exactly one, or none, would count them too.
    ProgramHelpViewer().HtmlHelpA(0, QString(), HH_CLOSE_ALL, {});
  }

  // One press of the button of a program in programFolder opens helpFile at its start topic.
  void ExpectHelpOpens(const QString& programFolder, const QString& helpFile) {
    ShowProgramHelp(HelpViewer, prompts_, programFolder, {}, HandleOf(&mainWindow_));
    EXPECT_TRUE(prompts_.messages().empty());
    EXPECT_EQ(HelpViewer->CHMFile(), helpFile);
    // Guards front() on the next line. A failed ASSERT leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(ProgramHelpViewer().Windows().size(), 1u);
    EXPECT_TRUE(ProgramHelpViewer().Windows().front()->TopicText().contains(
        QStringLiteral("Mérések szimulációja")));
  }

  QTemporaryDir temp_;
  // Initialised from temp_, so it must stay declared after it.
  QString programFolder_ = temp_.path();
  ScriptedPrompts prompts_;
  QWidget mainWindow_;
  // Empty until the first press. Declared last, it is destroyed before the prompts and the main
  // window that were handed to the call which made it.
  std::unique_ptr<HTMLHelp> HelpViewer;
};

TEST_F(ShowProgramHelpTest, SecondPressReusesTheObjectAndTheWindow) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(MERESSZIM_SUGO_CHM),
                          programFolder_ + QStringLiteral("/Sugo.chm")));
  ShowProgramHelp(HelpViewer, prompts_, programFolder_, {}, HandleOf(&mainWindow_));
  ASSERT_NE(HelpViewer, nullptr);
  // The object's address and its window handle are kept from the first press, to be compared after
  // the second.
  const HTMLHelp* first = HelpViewer.get();
  WindowHandle firstWindow = HelpViewer->HHWndHandle();
  ShowProgramHelp(HelpViewer, prompts_, programFolder_, {}, HandleOf(&mainWindow_));

  EXPECT_EQ(HelpViewer.get(), first);
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_EQ(HelpViewer->CHMFile(), programFolder_ + QStringLiteral("/Sugo.chm"));
  EXPECT_EQ(HelpViewer->HHTopicURL(), QStringLiteral("Sugo.htm"));
  // Without this check, two presses that both failed to open a window would pass as equal handles
  // of 0.
  EXPECT_NE(firstWindow, 0);
  EXPECT_EQ(HelpViewer->HHWndHandle(), firstWindow);
  ASSERT_EQ(ProgramHelpViewer().Windows().size(), 1u);
  HelpViewerWindow* window = ProgramHelpViewer().Windows().front();
  EXPECT_EQ(window->parentWidget(), nullptr) << "the program's help has no owner window";
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/Sugo.htm"));
  EXPECT_TRUE(window->TopicText().contains(QStringLiteral("Mérések szimulációja")));
}

TEST_F(ShowProgramHelpTest, MissingHelpFileIsReportedOnceWithItsFullPath) {
  // No help file was copied in, so neither place of the lookup has one and the box names the place
  // beside the program.
  ShowProgramHelp(HelpViewer, prompts_, programFolder_, {}, HandleOf(&mainWindow_));
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(prompts_.messages()[0].title, QStringLiteral("HTML Help Class"));
  EXPECT_EQ(prompts_.messages()[0].text,
            QStringLiteral("The file ") + programFolder_ +
                QStringLiteral("/Sugo.chm does not exist.\nPlease make sure the correct path and "
                               "file name have been specified."));
  EXPECT_TRUE(ProgramHelpViewer().Windows().empty());
}

// The two layouts the program runs from: its build folder, with the help file beside the
// executable, and an install, with the executable in bin/ and the help file in share/meresszim/.
struct HelpLayoutCase {
  const char* name;
  bool beside;     // Sugo.chm in the executable's folder
  bool installed;  // Sugo.chm in ../share/meresszim
  const char* expected;
  // Names the case in test output.
  friend void PrintTo(const HelpLayoutCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramHelpFileTest : public ::testing::TestWithParam<HelpLayoutCase> {};

TEST_P(ProgramHelpFileTest, FindsTheHelpOfTheLayout) {
  QTemporaryDir prefix;
  const QDir root(prefix.path());
  // Both folders exist in each case, so only the presence of Sugo.chm can steer the lookup.
  ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("share/meresszim")));
  const HelpLayoutCase& layout = GetParam();
  // Pairs each flag of the case with the folder that it fills, so one loop covers all four
  // combinations.
  for (const auto& [wanted, folder] :
       {std::pair{layout.beside, "bin"}, std::pair{layout.installed, "share/meresszim"}}) {
    if (wanted) {
      ASSERT_TRUE(QFile::copy(QStringLiteral(MERESSZIM_SUGO_CHM),
                              root.filePath(QString::fromLatin1(folder) + "/Sugo.chm")));
    }
  }
  // The paths are compared as texts, so a result with "bin/../share" in it would fail even though
  // it leads to the same file.
  EXPECT_EQ(ProgramHelpFile(root.filePath(QStringLiteral("bin"))),
            root.filePath(QString::fromLatin1(layout.expected)));
}

// A file beside the executable wins over the shared one. With neither present, the path beside is
// still returned, which gives the missing-file box something to name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgramHelpFileTest,
    ::testing::Values(HelpLayoutCase{"BuildFolder", true, false, "bin/Sugo.chm"},
                      HelpLayoutCase{"Installed", false, true, "share/meresszim/Sugo.chm"},
                      HelpLayoutCase{"BesideComesFirst", true, true, "bin/Sugo.chm"},
                      HelpLayoutCase{"NowhereNamesBeside", false, false, "bin/Sugo.chm"}),
    [](const ::testing::TestParamInfo<HelpLayoutCase>& info) { return info.param.name; });

TEST_F(ShowProgramHelpTest, InstalledProgramOpensTheHelpOfItsSharedFiles) {
  const QDir root(temp_.path());
  // bin/ stays without a help file, so the help can open only through the shared folder next to
  // it.
  ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("share/meresszim")));
  const QString installed = root.filePath(QStringLiteral("share/meresszim/Sugo.chm"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MERESSZIM_SUGO_CHM), installed));
  ExpectHelpOpens(root.filePath(QStringLiteral("bin")), installed);
}

// An install made by scripts/check-install: the program's lookup from its bin/ folder opens the
// help file that the install put in place.
TEST_F(ShowProgramHelpTest, InstalledProgramOpensTheInstalledHelp) {
  // Set only where an install exists to be tested; elsewhere the test is skipped and does not
  // fail.
  const QString prefix = qEnvironmentVariable("MERESSZIM_INSTALLED_PREFIX");
  if (prefix.isEmpty()) GTEST_SKIP() << "no install to look into";
  ExpectHelpOpens(prefix + QStringLiteral("/bin"),
                  prefix + QStringLiteral("/share/meresszim/Sugo.chm"));
}

}  // namespace
}  // namespace meresszim::testing
