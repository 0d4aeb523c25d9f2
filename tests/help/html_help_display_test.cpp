// The display operations: what each hands to the viewer, and what it keeps.

#include "tests/help/help_class_fixture.h"

namespace meresszim::testing {
namespace {

using Display = void (HTMLHelp::*)(WindowHandle);

// Pairs one display method of HTMLHelp with the command it must send, so that the rules shared by
// these operations are written once and run for each.
struct FrameCase {
  const char* name;
  // A default argument is not part of a member pointer's type, so calls through this pointer have
  // to pass the owner even where a direct call may leave it out.
  Display display;
  HelpCommand command;
  // Names the case in test output.
  friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

// Sets up a help file that exists, a window type and the on-top switch, so that each part of the
// call to the viewer has a value of its own to be recognised by.
class DisplayFrameTest : public HelpClassTest, public ::testing::WithParamInterface<FrameCase> {
 protected:
  void SetUp() override {
    path_ = MakeFile(QStringLiteral("docs/Guide.chm"));
    help_.SetCHMFile(path_);
    help_.SetHHWindow(QStringLiteral("main"));
    // Without this switch the owner is sent as 0, and the check for owner 21 would fail.
    help_.SetHHShowOnTop(true);
  }
  QString path_;
};

TEST_P(DisplayFrameTest, CallsTheViewerWithFileWindowTypeAndOwner) {
  (help_.*GetParam().display)(21);
  ASSERT_EQ(viewer_.calls.size(), 1u);
  const ViewerCall& call = viewer_.calls.front();
  EXPECT_EQ(call.command, GetParam().command);
  // For these operations the window type is joined to the file name after ">". The lookups send it
  // in their record instead, which is why they are not among the cases.
  EXPECT_EQ(call.file, path_ + QStringLiteral(">main"));
  EXPECT_EQ(call.owner, 21);
  EXPECT_EQ(help_.HHWndHandle(), viewer_.answer);
}

TEST_P(DisplayFrameTest, StoresTheViewerAnswerAlsoWhenItIsZero) {
  (help_.*GetParam().display)(0);
  // The call before this line stored a handle other than zero. Without it the final check would
  // pass even if a zero answer were ignored, since the handle starts at zero.
  viewer_.answer = 0;
  (help_.*GetParam().display)(0);
  EXPECT_EQ(help_.HHWndHandle(), 0);
}

// The file check comes first: a missing file gives one message box and no call to the viewer.
TEST_P(DisplayFrameTest, MissingFileStopsBeforeTheViewer) {
  help_.SetCHMFile(temp_.filePath(QStringLiteral("docs/None.chm")));
  (help_.*GetParam().display)(21);
  EXPECT_TRUE(viewer_.calls.empty());
  EXPECT_EQ(prompts_.messages().size(), 1u);
}

// Five operations run through three tests, fifteen in all. The last argument builds the test
// names, for which GoogleTest takes letters, digits and underscores and wants no name twice.
INSTANTIATE_TEST_SUITE_P(
    Operations, DisplayFrameTest,
    ::testing::Values(FrameCase{"TopicURL", &HTMLHelp::HHDisplayTopicURL, HH_DISPLAY_TOPIC},
                      FrameCase{"TopicID", &HTMLHelp::HHDisplayTopicID, HH_HELP_CONTEXT},
                      FrameCase{"Search", &HTMLHelp::HHDisplaySearch, HH_DISPLAY_SEARCH},
                      FrameCase{"Index", &HTMLHelp::HHDisplayIndex, HH_DISPLAY_INDEX},
                      FrameCase{"Contents", &HTMLHelp::HHDisplayContents, HH_DISPLAY_TOC}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// Leaves the window type and the on-top switch at their defaults, unlike the fixture above, so the
// tests see the plain file name unless they set more.
class DisplayTest : public HelpClassTest {
 protected:
  void SetUp() override {
    path_ = MakeFile(QStringLiteral("docs/Guide.chm"));
    help_.SetCHMFile(path_);
  }
  // ASSERT macros return without a value and cannot stand in a method with a result, hence EXPECT.
  // The reference points into viewer_.calls, so take it after the last display call.
  const ViewerCall& OnlyCall() {
    EXPECT_EQ(viewer_.calls.size(), 1u);
    return viewer_.calls.front();
  }
  QString path_;
};

TEST_F(DisplayTest, TopicIdGoesAsNumber) {
  help_.SetHHTopicID(1234);
  help_.HHDisplayTopicID();
  // std::get throws if the datum holds another type, so this line checks the type along with the
  // number.
  EXPECT_EQ(std::get<std::int32_t>(OnlyCall().datum), 1234);
}

TEST_F(DisplayTest, SearchRecordIsFilledWithConstants) {
  help_.HHDisplaySearch();
  const auto& query = std::get<HH_FTS_QUERY>(OnlyCall().datum);
  EXPECT_EQ(query.cbStruct, static_cast<int>(sizeof(HH_FTS_QUERY)));
  EXPECT_TRUE(query.fExecute);
  EXPECT_FALSE(query.fUniCodeStrings || query.fStemmedSearch || query.fTitleOnly);
  EXPECT_EQ(query.iProximity, 0);
  // The search is opened with an empty query: the user types the words in the viewer.
  EXPECT_TRUE(query.pszSearchQuery.isEmpty());
  EXPECT_TRUE(query.pszWindow.isEmpty());
}

TEST_F(DisplayTest, IndexAndContentsCarryNoDatum) {
  help_.HHDisplayIndex();
  help_.HHDisplayContents();
  ASSERT_EQ(viewer_.calls.size(), 2u);
  // std::monostate is the variant's empty state, the same that {} gives in a direct call.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(viewer_.calls[0].datum));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(viewer_.calls[1].datum));
}

// The keyword lookup takes two calls: a topic display without a topic brings up the file, then the
// lookup runs in it. Both name the bare path, because the window type "main" goes into pszWindow
// and is not joined to the file.
TEST_F(DisplayTest, KeywordOpensTheFileThenLooksUpWithWindowTypeInTheRecord) {
  help_.SetHHWindow(QStringLiteral("main"));
  help_.SetHHKeyword(QStringLiteral("mérés;faktor"));
  help_.SetHHDefaultURL(QStringLiteral("Start.htm"));
  help_.SetHHMsgText(QStringLiteral("Nincs ilyen."));
  help_.SetHHMsgTitle(QStringLiteral("Súgó"));
  viewer_.answer = 8;
  help_.HHDisplayKeyword();
  ASSERT_EQ(viewer_.calls.size(), 2u);
  EXPECT_EQ(viewer_.calls[0].command, HH_DISPLAY_TOPIC);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(viewer_.calls[0].datum));
  EXPECT_EQ(viewer_.calls[1].command, HH_KEYWORD_LOOKUP);
  for (const ViewerCall& call : viewer_.calls) EXPECT_EQ(call.file, path_);
  const auto& link = std::get<HH_AKLINK>(viewer_.calls[1].datum);
  EXPECT_EQ(link.pszKeywords, QStringLiteral("mérés;faktor"));
  EXPECT_EQ(link.pszUrl, QStringLiteral("Start.htm"));
  EXPECT_EQ(link.pszMsgText, QStringLiteral("Nincs ilyen."));
  EXPECT_EQ(link.pszMsgTitle, QStringLiteral("Súgó"));
  EXPECT_EQ(link.pszWindow, QStringLiteral("main"));
  EXPECT_FALSE(link.fIndexOnFail);
  EXPECT_EQ(help_.HHWndHandle(), 8);
}

// Unlike the keyword lookup, this one makes a single call and does not open the file first. Texts
// left empty become absent optionals, and a window type of two blanks counts as empty too.
TEST_F(DisplayTest, ALinkLookupPassesEmptyTextsAsAbsent) {
  help_.SetHHALink(QStringLiteral("Kalibráció"));
  help_.SetHHWindow(QStringLiteral("  "));
  help_.HHDisplayALink();
  const ViewerCall& call = OnlyCall();
  EXPECT_EQ(call.command, HH_ALINK_LOOKUP);
  const auto& link = std::get<HH_AKLINK>(call.datum);
  EXPECT_EQ(link.pszKeywords, QStringLiteral("Kalibráció"));
  EXPECT_FALSE(link.pszUrl.has_value());
  EXPECT_FALSE(link.pszMsgText.has_value());
  EXPECT_FALSE(link.pszMsgTitle.has_value());
  EXPECT_FALSE(link.pszWindow.has_value());
  EXPECT_EQ(help_.HHDefaultURL(), QString());
}

TEST_F(DisplayTest, CloseAllGoesWithoutOwnerAndEmptyFileAndKeepsTheHandle) {
  // Stores the answer 4711 as the window handle. The answer is then set to 0, so the last line can
  // tell a kept handle from an overwritten one.
  help_.HHDisplayIndex();
  viewer_.answer = 0;
  help_.HHClose();
  ASSERT_EQ(viewer_.calls.size(), 2u);
  const ViewerCall& close = viewer_.calls[1];
  EXPECT_EQ(close.command, HH_CLOSE_ALL);
  EXPECT_EQ(close.owner, 0);
  // The file is present but empty, which differs from the popups, where it is absent altogether.
  ASSERT_TRUE(close.file.has_value());
  EXPECT_TRUE(close.file->isEmpty());
  EXPECT_EQ(help_.HHWndHandle(), 4711);
}

class PopupTest : public DisplayTest {
 protected:
  // Shows a popup of type 4, whose text is given literally, and returns the record sent. Counting
  // from the size before lets a test call it more than once, and the copy stays good when later
  // calls are added to the list.
  HH_POPUP ShowTextPopup(WindowHandle owner = 9) {
    help_.SetHHPopupType(4);
    help_.SetHHPopupText(QStringLiteral("Rövid magyarázat."));
    std::size_t before = viewer_.calls.size();
    help_.HHDisplayPopup(owner);
    EXPECT_EQ(viewer_.calls.size(), before + 1);
    return std::get<HH_POPUP>(viewer_.calls.back().datum);
  }
};

TEST_F(PopupTest, DefaultFontSpecificationEndsInBlank) {
  HH_POPUP popup = ShowTextPopup();
  // The style words come after the last comma and its blank. With no style set, that blank ends
  // the string.
  EXPECT_EQ(popup.pszFont, QStringLiteral("Arial, 10, ascii, "));
  EXPECT_EQ(popup.pszText, QStringLiteral("Rövid magyarázat."));
  EXPECT_EQ(popup.idString, 0u);
  EXPECT_EQ(popup.rcMargins, QMargins(-1, -1, -1, -1));
  EXPECT_EQ(popup.cbStruct, static_cast<int>(sizeof(HH_POPUP)));
}

TEST_F(PopupTest, StyleWordsFollowInOrderAndAreResetAfterThePopup) {
  help_.SetHHPopupTextFont(QStringLiteral("Courier"));
  help_.SetHHPopupTextSize(QStringLiteral("12"));
  help_.SetHHPopupTextBold(true);
  help_.SetHHPopupTextUnderline(true);
  help_.SetHHPopupTextColor(0x0000FF);
  help_.SetHHPopupBackColor(0xFFFFFF);
  HH_POPUP first = ShowTextPopup();
  // Bold and Italic each bring a blank after them and Underline does not. Bold with Underline thus
  // ends without a blank, while Bold alone gives "Bold " with one.
  EXPECT_EQ(first.pszFont, QStringLiteral("Courier, 12, ascii, Bold Underline"));
  EXPECT_EQ(first.clrForeground, 0x0000FF);
  EXPECT_EQ(first.clrBackground, 0xFFFFFF);
  // Font, size, styles and colours serve for one popup, so the second is back at Arial 10 without
  // any of them being set again.
  HH_POPUP second = ShowTextPopup();
  EXPECT_EQ(second.pszFont, QStringLiteral("Arial, 10, ascii, "));
  EXPECT_EQ(second.clrForeground, 0);
  EXPECT_EQ(second.clrBackground, 0);
}

TEST_F(PopupTest, AllStyleWords) {
  help_.SetHHPopupTextBold(true);
  help_.SetHHPopupTextItalic(true);
  help_.SetHHPopupTextUnderline(true);
  EXPECT_EQ(ShowTextPopup().pszFont, QStringLiteral("Arial, 10, ascii, Bold Italic Underline"));
}

// Four different numbers show which pair was taken: 3 and 4 are the custom colours, 1 and 2 the
// ordinary ones. The switch outlasts the popup, though the styles and ordinary colours do not.
TEST_F(PopupTest, CustomColoursAreChosenByTheSwitchAndTheSwitchStays) {
  help_.SetHHPopupTextColor(1);
  help_.SetHHPopupBackColor(2);
  help_.SetHHPopupCustomTextColor(3);
  help_.SetHHPopupCustomBackColor(4);
  help_.SetHHPopupCustomColors(true);
  HH_POPUP popup = ShowTextPopup();
  EXPECT_EQ(popup.clrForeground, 3);
  EXPECT_EQ(popup.clrBackground, 4);
  EXPECT_TRUE(help_.HHPopupCustomColors());
}

TEST_F(PopupTest, IsOwnedByTheCallerAndKeepsTheWindowHandle) {
  // The switch governs the help windows' owner and has no say here: the popup gets owner 17
  // although the switch is off.
  help_.SetHHShowOnTop(false);
  ShowTextPopup(17);
  EXPECT_EQ(viewer_.calls.back().owner, 17);
  EXPECT_FALSE(viewer_.calls.back().file.has_value());
  EXPECT_EQ(help_.HHWndHandle(), 0) << "a popup's handle is not kept";
}

TEST_F(PopupTest, LiteralPopupWithoutTextDoesNothingAndResetsNothing) {
  help_.SetHHPopupTextBold(true);
  help_.SetHHPopupType(4);
  help_.HHDisplayPopup(9);
  EXPECT_TRUE(viewer_.calls.empty());
  EXPECT_TRUE(prompts_.messages().empty());
  // The bold set before the empty attempt is still there, so the reset belongs to a popup that was
  // really sent.
  EXPECT_EQ(ShowTextPopup().pszFont, QStringLiteral("Arial, 10, ascii, Bold "));
}

TEST_F(PopupTest, UnknownTypeCallsNothingAndResetsNothing) {
  help_.SetHHPopupTextItalic(true);
  // Types 3 and 0 both end before the viewer and before the reset, so the italic survives two
  // attempts and shows in the next popup.
  help_.SetHHPopupType(3);
  help_.HHDisplayPopup(9);
  help_.SetHHPopupType(0);
  help_.HHDisplayPopup(9);
  EXPECT_TRUE(viewer_.calls.empty());
  EXPECT_EQ(ShowTextPopup().pszFont, QStringLiteral("Arial, 10, ascii, Italic "));
}

TEST_F(PopupTest, TextFileInsideTheHelpFile) {
  MakeFile(QStringLiteral("program/Guide.chm"));
  // Replaces the full path from SetUp by a bare name. It is not registered, so it is looked for in
  // the program's folder, and the popup file is then joined to the resolved path with "::/".
  help_.SetCHMFile(QStringLiteral("Guide.chm"));
  help_.SetHHPopupType(1);
  help_.SetHHPopupFile(QStringLiteral("popups.txt"));
  help_.SetHHPopupID(2);
  help_.HHDisplayPopup(9);
  const ViewerCall& call = OnlyCall();
  EXPECT_EQ(call.command, HH_DISPLAY_TEXT_POPUP);
  EXPECT_EQ(call.file, programFolder_ + QStringLiteral("/Guide.chm::/popups.txt"));
  const auto& popup = std::get<HH_POPUP>(call.datum);
  EXPECT_EQ(popup.idString, 2u);
  EXPECT_FALSE(popup.pszText.has_value());
}

// The help file from SetUp exists, so the warning can only be about the popup file's ending.
TEST_F(PopupTest, PopupFileMustBeText) {
  help_.SetHHPopupType(1);
  help_.SetHHPopupFile(QStringLiteral("popups.htm"));
  help_.HHDisplayPopup(9);
  EXPECT_TRUE(viewer_.calls.empty());
  ExpectOnlyBox(PromptIcon::Warning,
                QStringLiteral("The file specified as the text popup source, 'popups.htm', is not "
                               "a valid popup file."));
}

// Here the popup file's name is fine and the help file is the one missing. The popup is stopped
// with the same warning as a topic display.
TEST_F(PopupTest, TextFilePopupNeedsTheHelpFile) {
  help_.SetCHMFile(temp_.filePath(QStringLiteral("None.chm")));
  help_.SetHHPopupType(1);
  help_.SetHHPopupFile(QStringLiteral("popups.txt"));
  help_.HHDisplayPopup(9);
  EXPECT_TRUE(viewer_.calls.empty());
  ExpectOnlyBox(PromptIcon::Warning, MissingFileText(temp_.filePath(QStringLiteral("None.chm"))));
}

TEST_F(PopupTest, StringTablePopupTakesTheProgramsText) {
  // The lookup is assigned after help_ was built, so help_ has to reach it at the time of the
  // popup and may not keep an earlier copy.
  strings_ = [](std::int32_t id) {
    return id == 100 ? std::optional<QString>(QStringLiteral("Tizenkettő")) : std::nullopt;
  };
  help_.SetHHPopupType(2);
  help_.SetHHPopupID(100);
  help_.HHDisplayPopup(9);
  help_.SetHHPopupID(101);
  help_.HHDisplayPopup(9);
  ASSERT_EQ(viewer_.calls.size(), 2u);
  const auto& found = std::get<HH_POPUP>(viewer_.calls[0].datum);
  EXPECT_EQ(found.pszText, QStringLiteral("Tizenkettő"));
  // The number 100 was used up in finding the text. It is not passed on, as the viewer takes
  // idString for a number in a popup file.
  EXPECT_EQ(found.idString, 0u);
  EXPECT_FALSE(viewer_.calls[0].file.has_value());
  EXPECT_FALSE(std::get<HH_POPUP>(viewer_.calls[1].datum).pszText.has_value())
      << "a missing string goes as no text, for the viewer to show nothing";
}

}  // namespace
}  // namespace meresszim::testing
