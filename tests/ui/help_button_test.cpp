// The "Súgó" button of the real window: the help file beside the program, whatever its folder is
// called, and popups whose strings come from the experiment definition.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "help/help_viewer.h"
#include "help/help_viewer_window.h"
#include "help/window_handles.h"
#include "tests/ui/window_driver.h"

namespace meresszim::testing {
namespace {

void CloseAllHelp() { ProgramHelpViewer().HtmlHelpA(0, QString(), HH_CLOSE_ALL, {}); }

struct FolderCase {
  const char* name;
  const char* folder;
  // Names the case in test output.
  friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

// The program and its help file in a folder whose name holds the marks (">", "::") that also
// separate a help file from its window and topic.
class HelpButtonInFolderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void TearDown() override { CloseAllHelp(); }

  TempFolder temp_;
  ScriptedPrompts prompts_;
  FixedRandom random_;
};

TEST_P(HelpButtonInFolderTest, OpensTheHelpAtItsStartTopic) {
  const std::filesystem::path programFolder = temp_ / GetParam().folder;
  std::filesystem::create_directories(programFolder);
  std::filesystem::copy_file(MERESSZIM_SUGO_CHM, programFolder / "Sugo.chm");
  auto program = Main(FixtureExperiment("definition_sigma0.txt"),
                      WindowServices{&prompts_, &random_, QString::fromStdString(programFolder)});
  ASSERT_TRUE(program) << program.error();

  program.value()->form1.Command4->click();

  EXPECT_TRUE(prompts_.messages().empty()) << prompts_.messages().front().text.toStdString();
  ASSERT_EQ(ProgramHelpViewer().Windows().size(), 1u);
  EXPECT_EQ(ProgramHelpViewer().Windows().front()->CurrentTopic(), QStringLiteral("/Sugo.htm"));
}

INSTANTIATE_TEST_SUITE_P(MarkedFolders, HelpButtonInFolderTest,
                         ::testing::Values(FolderCase{"GreaterThan", "gt>dir"},
                                           FolderCase{"DoubleColon", "col::dir"},
                                           FolderCase{"Both", "a::b>c"}),
                         [](const auto& info) { return std::string(info.param.name); });

class HelpButtonPopupTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseAllHelp(); }

  // The popup of string `id`, asked for through the help object that the button made.
  QWidget* StringPopup(std::int32_t id) {
    HTMLHelp& help = *window_.module1().HelpViewer;
    help.SetHHPopupType(2);
    help.SetHHPopupID(id);
    help.HHDisplayPopup(HandleOf(&window_.form()));
    return ProgramHelpViewer().Popup();
  }

  WindowDriver window_;
};

TEST_F(HelpButtonPopupTest, StringsComeFromTheExperimentDefinition) {
  window_.form().Command4->click();  // no help file in the folder: only a warning
  ASSERT_NE(window_.module1().HelpViewer, nullptr);
  const std::size_t shown = window_.prompts().messages().size();

  const auto* popup = qobject_cast<QLabel*>(StringPopup(101));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->text(), QStringLiteral("4,3"));

  CloseAllHelp();
  EXPECT_EQ(StringPopup(998), nullptr) << "an id the definition lacks shows nothing";
  EXPECT_EQ(window_.prompts().messages().size(), shown) << "and says nothing";
}

}  // namespace
}  // namespace meresszim::testing
