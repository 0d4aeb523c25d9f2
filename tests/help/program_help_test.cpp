// The "Súgó" button's help: the program folder's Sugo.chm at Sugo.htm, one help object.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "help/help_viewer.h"
#include "help/help_viewer_window.h"
#include "help/program_help.h"
#include "tests/support/scripted_prompts.h"

namespace meresszim::testing {
namespace {

TEST(ShowProgramHelp, SecondPressReusesTheObjectAndTheWindow) {
  QTemporaryDir store;
  ASSERT_EQ(setenv("MERESSZIM_REGISTRY_DIR", store.path().toUtf8().constData(), 1), 0);
  ScriptedPrompts prompts;
  QWidget mainWindow;
  std::unique_ptr<HTMLHelp> HelpViewer;

  ShowProgramHelp(HelpViewer, prompts, HandleOf(&mainWindow));
  ASSERT_NE(HelpViewer, nullptr);
  const HTMLHelp* first = HelpViewer.get();
  WindowHandle firstWindow = HelpViewer->HHWndHandle();
  ShowProgramHelp(HelpViewer, prompts, HandleOf(&mainWindow));
  unsetenv("MERESSZIM_REGISTRY_DIR");

  EXPECT_EQ(HelpViewer.get(), first);
  EXPECT_TRUE(prompts.messages().empty());
  EXPECT_EQ(HelpViewer->CHMFile(),
            QCoreApplication::applicationDirPath() + QStringLiteral("/Sugo.chm"));
  EXPECT_EQ(HelpViewer->HHTopicURL(), QStringLiteral("Sugo.htm"));
  EXPECT_NE(firstWindow, 0);
  EXPECT_EQ(HelpViewer->HHWndHandle(), firstWindow);
  ASSERT_EQ(ProgramHelpViewer().Windows().size(), 1u);
  HelpViewerWindow* window = ProgramHelpViewer().Windows().front();
  EXPECT_EQ(window->parentWidget(), nullptr) << "the program's help has no owner window";
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/Sugo.htm"));
  HelpViewer->HHClose();
  EXPECT_TRUE(ProgramHelpViewer().Windows().empty());
}

}  // namespace
}  // namespace meresszim::testing
