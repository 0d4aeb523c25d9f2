// The "Súgó" button's help: the program folder's Sugo.chm at Sugo.htm, one help object.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "help/help_viewer.h"
#include "help/help_viewer_window.h"
#include "help/program_help.h"
#include "tests/support/scripted_prompts.h"

namespace meresszim::testing {
namespace {

class ShowProgramHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("MERESSZIM_REGISTRY_DIR",
                     temp_.filePath(QStringLiteral("store")).toUtf8().constData(), 1),
              0);
  }
  void TearDown() override {
    unsetenv("MERESSZIM_REGISTRY_DIR");
    ProgramHelpViewer().HtmlHelpA(0, QString(), HH_CLOSE_ALL, {});
  }

  QTemporaryDir temp_;
  QString programFolder_ = temp_.path();
  ScriptedPrompts prompts_;
  QWidget mainWindow_;
  std::unique_ptr<HTMLHelp> HelpViewer;
};

TEST_F(ShowProgramHelpTest, SecondPressReusesTheObjectAndTheWindow) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(MERESSZIM_SUGO_CHM),
                          programFolder_ + QStringLiteral("/Sugo.chm")));
  ShowProgramHelp(HelpViewer, prompts_, programFolder_, HandleOf(&mainWindow_));
  ASSERT_NE(HelpViewer, nullptr);
  const HTMLHelp* first = HelpViewer.get();
  WindowHandle firstWindow = HelpViewer->HHWndHandle();
  ShowProgramHelp(HelpViewer, prompts_, programFolder_, HandleOf(&mainWindow_));

  EXPECT_EQ(HelpViewer.get(), first);
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_EQ(HelpViewer->CHMFile(), programFolder_ + QStringLiteral("/Sugo.chm"));
  EXPECT_EQ(HelpViewer->HHTopicURL(), QStringLiteral("Sugo.htm"));
  EXPECT_NE(firstWindow, 0);
  EXPECT_EQ(HelpViewer->HHWndHandle(), firstWindow);
  ASSERT_EQ(ProgramHelpViewer().Windows().size(), 1u);
  HelpViewerWindow* window = ProgramHelpViewer().Windows().front();
  EXPECT_EQ(window->parentWidget(), nullptr) << "the program's help has no owner window";
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/Sugo.htm"));
  EXPECT_TRUE(window->TopicText().contains(QStringLiteral("Mérések szimulációja")));
}

TEST_F(ShowProgramHelpTest, MissingHelpFileIsReportedOnceWithItsFullPath) {
  ShowProgramHelp(HelpViewer, prompts_, programFolder_, HandleOf(&mainWindow_));
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(prompts_.messages()[0].title, QStringLiteral("HTML Help Class"));
  EXPECT_EQ(prompts_.messages()[0].text,
            QStringLiteral("The file ") + programFolder_ +
                QStringLiteral("/Sugo.chm does not exist.\nPlease make sure the correct path and "
                               "file name have been specified."));
  EXPECT_TRUE(ProgramHelpViewer().Windows().empty());
}

}  // namespace
}  // namespace meresszim::testing
