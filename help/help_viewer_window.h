#pragma once
// One window of the help viewer: a help file's topics in a text browser, beside the panes of
// its contents, its index and a search over its topics' text (see topic_search.h). Links inside the
// help file stay in the window; links to the web and to e-mail go to the opener given (the user's
// browser); other links are not followed. The window deletes itself when the user closes it.

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "help/chm_file.h"
#include "help/sitemap.h"
#include "help/topic_search.h"

class QListWidget;
class QTabWidget;
class QTreeWidget;
class QLineEdit;
class QTextBrowser;

namespace meresszim {

// The help file of a window, held in a base that is built before the window's widgets and
// destroyed after them: the topic browser, a child widget that QWidget deletes, reads from it.
struct HelpFileHolder {
  std::unique_ptr<ChmFile> file_;
};

class HelpViewerWindow final : private HelpFileHolder, public QWidget {
 public:
  using LinkOpener = std::function<void(const QUrl&)>;

  // The window's command, in its menu, that asks for an address to show.
  static constexpr std::uint32_t kJumpToUrlCommand = 0xEFFF;

  HelpViewerWindow(std::unique_ptr<ChmFile> file, QString windowType, LinkOpener openOutside,
                   QWidget* owner);
  ~HelpViewerWindow() override;

  const ChmFile& file() const { return *file_; }
  const QString& windowType() const { return windowType_; }

  // Shows a topic ("a.htm", "/b/c.htm#part"); empty: the file's default topic.
  void ShowTopic(const QString& topic);
  void ShowContents();
  void ShowIndex();
  // Shows the search pane; a query that is not empty is searched at once.
  void ShowSearch(const QString& query);
  // The topics of the index entries named by the keywords (separated by ";"), ignoring case.
  QStringList LookupKeywords(const QString& keywords) const;
  // Follows a link of the shown topic, as a click on it does.
  void FollowLink(const QUrl& link);

  // The object path of the shown topic, and its text.
  QString CurrentTopic() const;
  QString TopicText() const;

 private:
  QWidget* MakeToolBar();
  QWidget* MakeContentsPane();
  QWidget* MakeIndexPane();
  QWidget* MakeSearchPane();
  void RunSearch(const QString& query);
  void SelectIndexEntry(const QString& typed);
  void AskForAddress();
  const std::vector<SearchableTopic>& Searchable();

  QString windowType_;
  LinkOpener openOutside_;
  std::vector<SitemapEntry> index_;
  std::vector<SearchableTopic> searchable_;  // read at the first search
  QTabWidget* panes_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QListWidget* indexList_ = nullptr;
  QLineEdit* searchEdit_ = nullptr;
  QListWidget* searchResults_ = nullptr;
  QTextBrowser* browser_ = nullptr;
};

// Opens a web or e-mail address in the user's browser or mail program. The window hands it
// only http, https, ftp and mailto addresses, so a help file cannot start a local program.
void OpenInBrowser(const QUrl& address);

}  // namespace meresszim
