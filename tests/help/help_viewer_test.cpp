// The help viewer windows on real compiled help files: the program's Sugo.chm of this build
// and a small probe file with a context map, an index and popup texts.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

#include "help/help_viewer.h"
#include "help/help_viewer_window.h"
#include "help/html_help.h"
#include "tests/support/scripted_prompts.h"

namespace meresszim::testing {
namespace {

// QStringLiteral needs a quoted literal, so the build has to define both macros as string literals
// holding the paths.
const QString kSugo = QStringLiteral(MERESSZIM_SUGO_CHM);
const QString kProbe = QStringLiteral(MERESSZIM_PROBE_CHM);

// Real windows are opened here, while the two ways out of the viewer are caught: message boxes end
// up in prompts_ and outside links in opened_. A test therefore checks what the user would see by
// looking into the widgets, and what leaves the viewer by looking into these two members.
class HelpViewerTest : public ::testing::Test {
 protected:
  // The cast gives null when the handle belongs to another kind of widget, such as the popup's
  // label, so the result has to be checked before it is used.
  HelpViewerWindow* Window(WindowHandle handle) {
    return dynamic_cast<HelpViewerWindow*>(WindowOf(handle));
  }
  WindowHandle Topic(const QString& file, const QString& topic) {
    return viewer_.HtmlHelpA(0, file, HH_DISPLAY_TOPIC, topic);
  }

  // Members are built in this order and destroyed in reverse, so prompts_ and opened_ must stay
  // above viewer_: its constructor takes the first and its callback writes to the second.
  ScriptedPrompts prompts_;
  std::vector<QUrl> opened_;
  HelpViewer viewer_{prompts_, [this](const QUrl& url) { opened_.push_back(url); }};
};

TEST_F(HelpViewerTest, ProgramHelpOpensAtItsStartTopicThroughTheHelpClass) {
  QTemporaryDir store;
  HTMLHelp help(prompts_, HelpPlatform{&viewer_, RegistryStore(store.path()), QString(), {}});
  help.SetCHMFile(kSugo);
  help.SetHHTopicURL(QStringLiteral("Sugo.htm"));
  help.HHDisplayTopicURL();
  // HTMLHelp keeps the viewer's answer from the display call. Reading it while it is zero would
  // itself add a warning to prompts_.
  WindowHandle handle = help.HHWndHandle();
  ASSERT_NE(handle, 0);
  EXPECT_TRUE(prompts_.messages().empty());
  HelpViewerWindow* window = Window(handle);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // Topics are held with a leading slash, so a name set as Sugo.htm reads back as /Sugo.htm.
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/Sugo.htm"));
  EXPECT_TRUE(window->TopicText().contains(
      QStringLiteral("A program a kísérlettervezés tanulásához készült.")));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Mérések szimulációja – Súgó"));
  auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("TopicBrowser"));
  ASSERT_NE(browser, nullptr);
  // toHtml writes the formatting into the text, so a colour from the stylesheet turns up here once
  // the sheet has been loaded from the help file and applied.
  EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("#1f3f73"))) << "the stylesheet is read";
}

TEST_F(HelpViewerTest, ProgramHelpHasItsContentsAndIndex) {
  HelpViewerWindow* window = Window(viewer_.HtmlHelpA(0, kSugo, HH_DISPLAY_TOC, {}));
  ASSERT_NE(window, nullptr);
  auto* contents = window->findChild<QTreeWidget*>(QStringLiteral("ContentsTree"));
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(contents->topLevelItemCount(), 1);
  // This number is tied to the help file's contents: adding or removing an entry directly below
  // the root means changing it here.
  EXPECT_EQ(contents->topLevelItem(0)->childCount(), 10);
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/Sugo.htm")) << "a new window shows the start";
  auto* index = window->findChild<QListWidget*>(QStringLiteral("IndexList"));
  ASSERT_NE(index, nullptr);
  // A lower bound, so that the index can gain entries without a change to the test.
  EXPECT_GT(index->count(), 20);
  // Every topic that the contents and the index name is in the file.
  for (int row = 0; row < index->count(); ++row) {
    // The target topic travels under Qt::UserRole, apart from the visible text of the row. The
    // contents tree does the same in column 0.
    QString topic = index->item(row)->data(Qt::UserRole).toString();
    EXPECT_TRUE(window->file().Contains(topic)) << topic.toStdString();
  }
  for (int child = 0; child < contents->topLevelItem(0)->childCount(); ++child) {
    QString topic = contents->topLevelItem(0)->child(child)->data(0, Qt::UserRole).toString();
    EXPECT_TRUE(window->file().Contains(topic)) << topic.toStdString();
  }
}

TEST_F(HelpViewerTest, EveryProgramTopicReadsBackAsUtf8) {
  HelpViewerWindow* window = Window(Topic(kSugo, QStringLiteral("Sugo.htm")));
  ASSERT_NE(window, nullptr);
  for (const char* topic :
       {"egyedi_meres.htm", "eredmenyfajl.htm", "sorozat.htm", "adatfajlok.htm", "billentyuk.htm",
        "parancssor.htm", "kiserlet.htm", "oktato.htm", "bongeszo.htm", "osztaly.htm"}) {
    window->ShowTopic(QString::fromLatin1(topic));
    EXPECT_EQ(window->CurrentTopic(), QLatin1Char('/') + QString::fromLatin1(topic));
    // A missing page gives no error to the caller, just this notice in the window, so its absence
    // shows that the page was found.
    EXPECT_FALSE(window->TopicText().contains(QStringLiteral("A témakör nem található"))) << topic;
    // U+FFFD is what a decoder puts in place of bytes it cannot read, so one in the text means
    // that the page was not read as the encoding it was written in.
    EXPECT_FALSE(window->TopicText().contains(QChar(0xFFFD))) << topic;
  }
}

// A window is found again by its file and window type together. The first two calls name the plain
// file and share a window; the third adds ">main" and gets its own, so three calls leave two
// windows.
TEST_F(HelpViewerTest, SameFileAndWindowTypeReuseOneWindow) {
  WindowHandle first = Topic(kProbe, QStringLiteral("first.htm"));
  WindowHandle again = Topic(kProbe, QStringLiteral("second.htm"));
  WindowHandle typed = Topic(kProbe + QStringLiteral(">main"), QStringLiteral("first.htm"));
  EXPECT_NE(first, 0);
  EXPECT_EQ(again, first);
  EXPECT_NE(typed, first);
  EXPECT_EQ(viewer_.Windows().size(), 2u);
  // The third call went to the other window, so this one still shows what the second call put
  // there.
  EXPECT_EQ(Window(first)->CurrentTopic(), QStringLiteral("/second.htm"));
}

TEST_F(HelpViewerTest, TopicWithoutNameShowsTheDefaultTopic) {
  HelpViewerWindow* window = Window(viewer_.HtmlHelpA(0, kProbe, HH_DISPLAY_TOPIC, {}));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/first.htm"));
  // These two words hold all nine accented Hungarian vowels, among them ő and ű, which Latin-1
  // lacks, so a page decoded wrongly fails here.
  EXPECT_TRUE(window->TopicText().contains(QStringLiteral("Árvíztűrő tükörfúrógép")));
}

// A topic missing from a readable file still opens a window, unlike the unreadable file of the
// next test, which gives handle 0.
TEST_F(HelpViewerTest, MissingTopicIsSaidInTheWindow) {
  HelpViewerWindow* window = Window(Topic(kProbe, QStringLiteral("nincs.htm")));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->TopicText().contains(QStringLiteral("A témakör nem található")));
}

TEST_F(HelpViewerTest, FileThatIsNoHelpFileOpensNothingAndIsReported) {
  QTemporaryDir temp;
  // The name has the right ending, so the file has to be refused for its content.
  QString path = temp.filePath(QStringLiteral("Hamis.chm"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("nem súgófájl");
  // Closing writes the buffered bytes to disk before the viewer opens the same path.
  file.close();
  EXPECT_EQ(Topic(path, QStringLiteral("a.htm")), 0);
  EXPECT_TRUE(viewer_.Windows().empty());
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(prompts_.messages()[0].text, QStringLiteral("A súgófájl nem nyitható meg: ") + path);
}

TEST_F(HelpViewerTest, LinksInsideStayAndLinksOutsideGoToTheBrowser) {
  HelpViewerWindow* window = Window(Topic(kProbe, QStringLiteral("first.htm")));
  ASSERT_NE(window, nullptr);
  // A web address goes to the callback and leaves the topic on show as it was.
  window->FollowLink(QUrl(QStringLiteral("https://example.org/leiras")));
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/first.htm"));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QUrl(QStringLiteral("https://example.org/leiras")));
  // Neither scheme may reach the callback, so the count stays at the one web link from before.
  window->FollowLink(QUrl(QStringLiteral("file:///bin/sh")));
  window->FollowLink(QUrl(QStringLiteral("javascript:alert(1)")));
  EXPECT_EQ(opened_.size(), 1u) << "local programs are never started";
  // The part after "#" is a place inside the page and is not kept in CurrentTopic.
  window->FollowLink(QUrl(QStringLiteral("second.htm#masodik")));
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/second.htm"));
  EXPECT_TRUE(window->TopicText().contains(QStringLiteral("kalibráció")));
  // This form names the help file first and the topic after "::". It is followed inside the window
  // and does not go to the callback.
  window->FollowLink(QUrl(QStringLiteral("ms-its:Probe.chm::/first.htm")));
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/first.htm"));
}

TEST_F(HelpViewerTest, ContextNumberShowsItsTopicOrTheDefault) {
  // The probe file's context map leads 20 to second.htm. The number is passed as std::int32_t, the
  // type in which the display tests read it back.
  HelpViewerWindow* window =
      Window(viewer_.HtmlHelpA(0, kProbe, HH_HELP_CONTEXT, std::int32_t{20}));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/second.htm"));
  // 99 is not in the map. The call reuses the same window, so the pointer stays good, and the move
  // from second.htm to first.htm shows that the default was really loaded and the old topic not
  // just left standing.
  viewer_.HtmlHelpA(0, kProbe, HH_HELP_CONTEXT, std::int32_t{99});
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/first.htm"));
}

TEST_F(HelpViewerTest, SearchFindsTopicsHoldingEveryWord) {
  HH_FTS_QUERY query;
  query.pszSearchQuery = QStringLiteral("KALIBRÁCIÓ");
  HelpViewerWindow* window = Window(viewer_.HtmlHelpA(0, kProbe, HH_DISPLAY_SEARCH, query));
  ASSERT_NE(window, nullptr);
  auto* results = window->findChild<QListWidget*>(QStringLiteral("SearchResults"));
  ASSERT_NE(results, nullptr);
  // The query is in capitals and the page has the word in small letters, so one hit also shows
  // that case is ignored.
  ASSERT_EQ(results->count(), 1);
  EXPECT_EQ(results->item(0)->text(), QStringLiteral("Második oldal"));
  // Both titles hold "oldal", so a search satisfied with either word would list two topics. One
  // result shows that both words are required.
  window->ShowSearch(QStringLiteral("oldal hivatkozás"));
  ASSERT_EQ(results->count(), 1);
  EXPECT_EQ(results->item(0)->text(), QStringLiteral("Első oldal"));
  window->ShowSearch(QStringLiteral("nincsilyenszó"));
  // A search without hits has to empty the list, or the result of the search before would remain.
  EXPECT_EQ(results->count(), 0);
}

TEST_F(HelpViewerTest, SearchIgnoresAccentsAndRanksTitlesFirst) {
  HelpViewerWindow* window = Window(Topic(kProbe, QStringLiteral("first.htm")));
  ASSERT_NE(window, nullptr);
  auto* results = window->findChild<QListWidget*>(QStringLiteral("SearchResults"));
  window->ShowSearch(QStringLiteral("kalibracio"));
  // The unaccented "kalibracio" has to match "kalibráció" in the page.
  ASSERT_EQ(results->count(), 1);
  EXPECT_EQ(results->item(0)->text(), QStringLiteral("Második oldal"));
  // The second topic's title holds the word; the first one's text only.
  window->ShowSearch(QStringLiteral("MASODIK"));
  ASSERT_EQ(results->count(), 2);
  EXPECT_EQ(results->item(0)->text(), QStringLiteral("Második oldal"));
  EXPECT_EQ(results->item(1)->text(), QStringLiteral("Első oldal"));
}

TEST_F(HelpViewerTest, KeywordLookupShowsTheIndexTopic) {
  // Starting from the other topic makes the jump to second.htm visible.
  Topic(kProbe, QStringLiteral("first.htm"));
  HH_AKLINK link;
  // Keywords are separated by semicolons. The first one is unknown and is passed over; the second
  // matches despite the blank before it and its capitals, and one match is enough to keep the
  // failure message away.
  link.pszKeywords = QStringLiteral("nincs; KALIBRÁCIÓ");
  HelpViewerWindow* window = Window(viewer_.HtmlHelpA(0, kProbe, HH_KEYWORD_LOOKUP, link));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/second.htm"));
  EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(HelpViewerTest, FailedLookupShowsTheMessageAndTheDefaultTopic) {
  HH_AKLINK link;
  link.pszKeywords = QStringLiteral("nincs");
  // pszUrl is the topic to fall back on when no keyword matches. Here it also makes the viewer
  // open a window, as none is open yet.
  link.pszUrl = QStringLiteral("second.htm");
  link.pszMsgText = QStringLiteral("Nincs ilyen kulcsszó.");
  link.pszMsgTitle = QStringLiteral("Tárgymutató");
  HelpViewerWindow* window = Window(viewer_.HtmlHelpA(0, kProbe, HH_ALINK_LOOKUP, link));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->CurrentTopic(), QStringLiteral("/second.htm"));
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(prompts_.messages()[0].title, QStringLiteral("Tárgymutató"));
  EXPECT_EQ(prompts_.messages()[0].text, QStringLiteral("Nincs ilyen kulcsszó."));
}

TEST_F(HelpViewerTest, FailedLookupWithoutDefaultTopicOpensNothing) {
  HH_AKLINK link;
  link.pszKeywords = QStringLiteral("nincs");
  // With no match, no message and no fallback topic there is nothing to show, so no window is made
  // and the answer is 0.
  EXPECT_EQ(viewer_.HtmlHelpA(0, kProbe, HH_KEYWORD_LOOKUP, link), 0);
  EXPECT_TRUE(viewer_.Windows().empty());
  WindowHandle open = Topic(kProbe, QStringLiteral("second.htm"));
  // Once a window is open for the file, the same failed lookup answers with that window's handle
  // and leaves its topic alone.
  EXPECT_EQ(viewer_.HtmlHelpA(0, kProbe, HH_KEYWORD_LOOKUP, link), open);
  EXPECT_EQ(Window(open)->CurrentTopic(), QStringLiteral("/second.htm"));
}

TEST_F(HelpViewerTest, PopupShowsTheNumberedTextOfThePopupFile) {
  HH_POPUP popup;
  popup.idString = 2;
  popup.pt = QPoint(40, 50);
  // The colours carry red in the lowest byte and blue in the highest. 0x0000FF is thus pure red,
  // and 0xC0FFFF is red FF, green FF, blue C0, a pale yellow, as the palette checks below expect.
  popup.clrForeground = 0x0000FF;
  popup.clrBackground = 0xC0FFFF;
  // The parts are face, size, character set and style words. The blank after "Bold" is what
  // HTMLHelp sends when no underline follows, so the viewer has to accept it.
  popup.pszFont = QStringLiteral("Arial, 14, ascii, Bold ");
  WindowHandle handle =
      viewer_.HtmlHelpA(0, kProbe + QStringLiteral("::/popups.txt"), HH_DISPLAY_TEXT_POPUP, popup);
  ASSERT_NE(handle, 0);
  auto* shown = dynamic_cast<QLabel*>(viewer_.Popup());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(WindowOf(handle), shown);
  EXPECT_EQ(shown->text(), QStringLiteral("Második felbukkanó\nszöveg két sorban."));
  EXPECT_EQ(shown->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
  EXPECT_EQ(shown->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xC0));
  EXPECT_TRUE(shown->font().bold());
  EXPECT_EQ(shown->pos(), QPoint(40, 50));
  // The popup file has no text numbered 7, so nothing is shown and the answer is 0.
  popup.idString = 7;
  EXPECT_EQ(
      viewer_.HtmlHelpA(0, kProbe + QStringLiteral("::/popups.txt"), HH_DISPLAY_TEXT_POPUP, popup),
      0);
}

// HTMLHelp sends 0 for both colours when none were set, as the display tests show. Taken literally
// that would be black on black, so the viewer has to choose colours that differ.
TEST_F(HelpViewerTest, PopupWithTextAndEqualColoursKeepsItReadable) {
  HH_POPUP popup;
  popup.pszText = QStringLiteral("Szöveg.");
  popup.clrForeground = 0;
  popup.clrBackground = 0;
  ASSERT_NE(viewer_.HtmlHelpA(0, std::nullopt, HH_DISPLAY_TEXT_POPUP, popup), 0);
  QPalette colors = viewer_.Popup()->palette();
  EXPECT_NE(colors.color(QPalette::WindowText), colors.color(QPalette::Window));
  // Without a text and without a file to take one from, the call shows nothing and answers 0.
  popup.pszText.reset();
  EXPECT_EQ(viewer_.HtmlHelpA(0, std::nullopt, HH_DISPLAY_TEXT_POPUP, popup), 0);
}

TEST_F(HelpViewerTest, CloseAllClosesEveryWindowAndThePopup) {
  Topic(kProbe, QStringLiteral("first.htm"));
  Topic(kSugo, QStringLiteral("Sugo.htm"));
  HH_POPUP popup;
  popup.pszText = QStringLiteral("Szöveg.");
  viewer_.HtmlHelpA(0, std::nullopt, HH_DISPLAY_TEXT_POPUP, popup);
  // The file is an empty string, the form in which HHClose sends this command. The answer 0 is the
  // normal result here and no sign of failure.
  EXPECT_EQ(viewer_.HtmlHelpA(0, QString(), HH_CLOSE_ALL, {}), 0);
  EXPECT_TRUE(viewer_.Windows().empty());
  EXPECT_EQ(viewer_.Popup(), nullptr);
}

TEST_F(HelpViewerTest, ViewerIsOwnedByTheCallingWindowWhenAsked) {
  // Qt deletes children with their parent, so the help window goes when owner leaves scope, while
  // viewer_ is still alive.
  QWidget owner;
  WindowHandle ownerHandle = HandleOf(&owner);
  HelpViewerWindow* window = Window(viewer_.HtmlHelpA(ownerHandle, kProbe, HH_DISPLAY_INDEX, {}));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), &owner);
  // A widget with a parent is normally drawn inside it; this checks that the help window stays a
  // top-level window all the same.
  EXPECT_TRUE(window->isWindow());
}

TEST_F(HelpViewerTest, JumpCommandLeavesTheViewerMenuWhenDeleted) {
  WindowHandle handle = Topic(kProbe, QStringLiteral("first.htm"));
  // Searches the window's actions anew on each call, so that no pointer to a deleted action is
  // kept.
  auto jumpCommands = [&] {
    int count = 0;
    for (QAction* action : Window(handle)->findChildren<QAction*>()) {
      // An action without this property gives an empty QVariant, which reads as 0, so the command
      // number must not be 0 if plain actions are to stay out of the count.
      if (action->property(kSystemCommandProperty).toUInt() == HelpViewerWindow::kJumpToUrlCommand)
        ++count;
    }
    return count;
  };
  EXPECT_EQ(jumpCommands(), 1);
  QTemporaryDir store;
  HTMLHelp help(prompts_, HelpPlatform{&viewer_, RegistryStore(store.path()), QString(), {}});
  // This HTMLHelp did not open the window; the handle passed in is enough to find the menu.
  help.HHDeleteJumpURLSysMenu(handle);
  // No event loop runs in the test between the two counts, so the command has to be out of the
  // window by the time the call returns.
  EXPECT_EQ(jumpCommands(), 0);
}

}  // namespace
}  // namespace meresszim::testing
