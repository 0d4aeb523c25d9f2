/*
 * Presents one compiled help file as a window with three panes beside a topic browser. The panes
 * store topic paths in their items and hand them to ShowTopic, which turns a path into an address
 * of the window's own scheme; the browser then asks loadResource for it and gets the bytes from
 * the help file. Clicked links and typed addresses go through FollowLink, which chooses between
 * the help file, the outside opener and doing nothing. The index is read during construction,
 * because the index pane and the keyword lookup share it, while topic texts wait for a search.
 */
#include "help/help_viewer_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "help/window_handles.h"

namespace meresszim {
namespace {

const QString kHelpScheme = QStringLiteral("chm");
// Item data slot for the topic path, shared by the contents tree, the index list and the search
// results.
constexpr int kTopicRole = Qt::UserRole;

bool IsOutsideAddress(const QUrl& url) {
  static const QStringList kSchemes = {QStringLiteral("http"), QStringLiteral("https"),
                                       QStringLiteral("ftp"), QStringLiteral("mailto")};
  return kSchemes.contains(url.scheme().toLower());
}

bool IsTopicFile(const QString& path) {
  return path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

// The viewer's address of a topic path inside the help file, fragment kept.
QUrl TopicUrl(const QString& topic) {
  // The fragment is cut off first, since setPath would take "#" as part of the path:
  // "b/c.htm#part" splits into "b/c.htm" and "part". Without a "#", hash is -1 and left(-1)
  // returns the whole text.
  qsizetype hash = topic.indexOf(QLatin1Char('#'));
  QUrl url;
  url.setScheme(kHelpScheme);
  url.setPath(ChmFile::ObjectPath(topic.left(hash)));
  if (hash >= 0) url.setFragment(topic.mid(hash + 1));
  return url;
}

// "ms-its:file.chm::/topic.htm" and "mk:@MSITStore:file.chm::/topic.htm" name a topic of the
// help file; the part after "::" is the topic.
std::optional<QString> StoreTopic(const QUrl& url) {
  QString text = url.toString();
  qsizetype separator = text.indexOf(QLatin1String("::"));
  bool store = url.scheme().compare(QLatin1String("ms-its"), Qt::CaseInsensitive) == 0 ||
               url.scheme().compare(QLatin1String("mk"), Qt::CaseInsensitive) == 0;
  if (!store || separator < 0) return std::nullopt;
  // Skips both colons and keeps a fragment: "ms-its:file.chm::/topic.htm#part" gives
  // "/topic.htm#part", a form that ShowTopic accepts.
  return text.mid(separator + 2);
}

QString TopicTitle(const QString& html, const QString& fallback) {
  static const QRegularExpression kTitle(
      QStringLiteral("<title[^>]*>(.*?)</title>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // Going through a document fragment decodes entities, so "A &amp; B" becomes "A & B". Without a
  // title element captured(1) is empty, and the fallback is returned as for a blank title.
  QString title = QTextDocumentFragment::fromHtml(kTitle.match(html).captured(1)).toPlainText();
  return title.trimmed().isEmpty() ? fallback : title.trimmed();
}

void AddContents(QTreeWidgetItem* parent, QTreeWidget* tree,
                 const std::vector<SitemapEntry>& entries) {
  for (const SitemapEntry& entry : entries) {
    QTreeWidgetItem* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, entry.name);
    // value(0) yields an empty string for an entry without topics, which the click handler
    // ignores.
    item->setData(0, kTopicRole, entry.locals.value(0));
    AddContents(item, tree, entry.children);
  }
}

void AddIndexEntries(QListWidget* list, const std::vector<SitemapEntry>& entries, int depth) {
  for (const SitemapEntry& entry : entries) {
    // The tree is flattened, with four spaces per level: an entry at depth 2 starts with eight.
    // SelectIndexEntry trims them off again before comparing.
    auto* item = new QListWidgetItem(QString(depth * 4, QLatin1Char(' ')) + entry.name, list);
    item->setData(kTopicRole, entry.locals.value(0));
    AddIndexEntries(list, entry.children, depth + 1);
  }
}

void CollectKeywordTopics(const std::vector<SitemapEntry>& entries, const QString& keyword,
                          QStringList& topics) {
  for (const SitemapEntry& entry : entries) {
    // The whole name must match, and an entry contributes all its topics. Duplicates are kept.
    if (entry.name.compare(keyword, Qt::CaseInsensitive) == 0) topics += entry.locals;
    CollectKeywordTopics(entry.children, keyword, topics);
  }
}

constexpr qint64 kMaxObjectMebibytes = ChmFile::kMaxObjectBytes / (1024 * 1024);

bool TooLarge(const ChmFile& file, const QString& objectPath) {
  // A missing object counts as length 0, so it is never called too large and callers can tell the
  // two cases apart. An object of exactly the limit passes.
  return file.Length(objectPath).value_or(0) > ChmFile::kMaxObjectBytes;
}

// The contents or the index (named by what, for the message); one entry that says so in place
// of a list too large to read.
std::vector<SitemapEntry> ReadSitemap(const ChmFile& file, const QString& objectPath,
                                      const QString& what) {
  if (objectPath.isEmpty()) return {};
  if (TooLarge(file, objectPath)) {
    // The entry carries no topics and no children, so choosing it opens nothing.
    return {SitemapEntry{QStringLiteral("%1 túl nagy (%2 MiB fölött), ezért nem olvasható be.")
                             .arg(what)
                             .arg(kMaxObjectMebibytes),
                         {},
                         {}}};
  }
  std::optional<QByteArray> bytes = file.Read(objectPath);
  return bytes ? ParseSitemap(DecodeHelpText(*bytes)) : std::vector<SitemapEntry>{};
}

// The text browser of the window: it reads topics and images from the help file.
class TopicBrowser final : public QTextBrowser {
 public:
  TopicBrowser(const ChmFile& file, QWidget* parent) : QTextBrowser(parent), file_(file) {
    setObjectName(QStringLiteral("TopicBrowser"));
    // With this off, a click only emits anchorClicked and FollowLink decides; otherwise the
    // browser would load the target by itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
  }

  QVariant loadResource(int type, const QUrl& name) override {
    if (name.scheme() != kHelpScheme) return QVariant();
    std::optional<QByteArray> bytes = file_.Read(name.path());
    // Images and other resources go back as raw bytes; only pages and style sheets are decoded to
    // text.
    if (type != QTextDocument::HtmlResource && type != QTextDocument::StyleSheetResource) {
      return bytes ? QVariant(*bytes) : QVariant();
    }
    if (bytes) return DecodeHelpText(*bytes);
    // Reached only when the read gave nothing; the length then decides which of the two messages
    // replaces the topic.
    if (TooLarge(file_, name.path())) {
      return QStringLiteral(
                 "<html><body><h2>A témakör túl nagy</h2>"
                 "<p>A témakör nagyobb %1 MiB-nál, ezért nem jelenik meg: %2</p></body></html>")
          .arg(kMaxObjectMebibytes)
          .arg(name.path().toHtmlEscaped());
    }
    return QStringLiteral(
               "<html><body><h2>A témakör nem található</h2>"
               "<p>A súgófájlban nincs ilyen témakör: %1</p></body></html>")
        .arg(name.path().toHtmlEscaped());
  }

 private:
  const ChmFile& file_;
};

}  // namespace

// The file must not be null. The holder base is initialised before the members, so index_ can
// already read from file_ here.
HelpViewerWindow::HelpViewerWindow(std::unique_ptr<ChmFile> file, QString windowType,
                                   LinkOpener openOutside, QWidget* owner)
    : HelpFileHolder{std::move(file)},
      QWidget(owner, Qt::Window),
      windowType_(std::move(windowType)),
      openOutside_(std::move(openOutside)),
      index_(ReadSitemap(*file_, file_->indexFile(), QStringLiteral("A tárgymutató"))) {
  setObjectName(QStringLiteral("HelpViewerWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(file_->title());
  // Created before MakeToolBar runs, because the back and forward actions connect to it.
  browser_ = new TopicBrowser(*file_, this);
  connect(browser_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { FollowLink(link); });
  panes_ = new QTabWidget(this);
  panes_->setObjectName(QStringLiteral("Panes"));
  // The order of the tabs fixes the indexes 0, 1 and 2 that ShowContents, ShowIndex and ShowSearch
  // select.
  panes_->addTab(MakeContentsPane(), QStringLiteral("Tartalom"));
  panes_->addTab(MakeIndexPane(), QStringLiteral("Tárgymutató"));
  panes_->addTab(MakeSearchPane(), QStringLiteral("Keresés"));
  auto* splitter = new QSplitter(this);
  splitter->addWidget(panes_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MakeToolBar());
  layout->addWidget(splitter);
  resize(900, 600);
}

HelpViewerWindow::~HelpViewerWindow() = default;

QWidget* HelpViewerWindow::MakeToolBar() {
  auto* bar = new QToolBar(this);
  bar->addAction(QStringLiteral("Vissza"), browser_, &QTextBrowser::backward);
  bar->addAction(QStringLiteral("Előre"), browser_, &QTextBrowser::forward);
  bar->addAction(QStringLiteral("Kezdőlap"), this, [this] { ShowTopic(QString()); });
  auto* menuButton = new QToolButton(bar);
  menuButton->setText(QStringLiteral("Beállítások"));
  menuButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menuButton);
  QAction* jump =
      menu->addAction(QStringLiteral("Ugrás URL-re..."), this, [this] { AskForAddress(); });
  jump->setProperty(kSystemCommandProperty, kJumpToUrlCommand);
  menuButton->setMenu(menu);
  bar->addWidget(menuButton);
  return bar;
}

QWidget* HelpViewerWindow::MakeContentsPane() {
  contents_ = new QTreeWidget(this);
  contents_->setObjectName(QStringLiteral("ContentsTree"));
  contents_->setHeaderHidden(true);
  AddContents(nullptr, contents_,
              ReadSitemap(*file_, file_->contentsFile(), QStringLiteral("A tartalomjegyzék")));
  // Comes after the items are added, since it expands only those that exist.
  contents_->expandAll();
  connect(contents_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    QString topic = item->data(0, kTopicRole).toString();
    // Without this test a heading that has no topic would open the default topic, which is what
    // ShowTopic does with an empty path.
    if (!topic.isEmpty()) ShowTopic(topic);
  });
  return contents_;
}

QWidget* HelpViewerWindow::MakeIndexPane() {
  auto* pane = new QWidget(this);
  auto* filter = new QLineEdit(pane);
  filter->setObjectName(QStringLiteral("IndexFilter"));
  indexList_ = new QListWidget(pane);
  indexList_->setObjectName(QStringLiteral("IndexList"));
  AddIndexEntries(indexList_, index_, 0);
  // Serves both Enter in the filter and activation in the list. The item is null when Enter is
  // pressed with no current row.
  auto open = [this](QListWidgetItem* item) {
    if (item != nullptr && !item->data(kTopicRole).toString().isEmpty())
      ShowTopic(item->data(kTopicRole).toString());
  };
  connect(filter, &QLineEdit::textEdited, this,
          [this](const QString& typed) { SelectIndexEntry(typed); });
  connect(filter, &QLineEdit::returnPressed, this,
          [this, open] { open(indexList_->currentItem()); });
  connect(indexList_, &QListWidget::itemActivated, this, open);
  auto* layout = new QVBoxLayout(pane);
  layout->addWidget(filter);
  layout->addWidget(indexList_);
  return pane;
}

QWidget* HelpViewerWindow::MakeSearchPane() {
  auto* pane = new QWidget(this);
  searchEdit_ = new QLineEdit(pane);
  searchEdit_->setObjectName(QStringLiteral("SearchEdit"));
  auto* button = new QPushButton(QStringLiteral("Keresés"), pane);
  button->setObjectName(QStringLiteral("SearchButton"));
  searchResults_ = new QListWidget(pane);
  searchResults_->setObjectName(QStringLiteral("SearchResults"));
  auto search = [this] { RunSearch(searchEdit_->text()); };
  connect(searchEdit_, &QLineEdit::returnPressed, this, search);
  connect(button, &QPushButton::clicked, this, search);
  connect(searchResults_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(kTopicRole).toString()); });
  auto* row = new QHBoxLayout;
  row->addWidget(searchEdit_);
  row->addWidget(button);
  auto* layout = new QVBoxLayout(pane);
  layout->addLayout(row);
  layout->addWidget(searchResults_);
  return pane;
}

// Passing the resource type explicitly sends the request to the HTML branch of loadResource.
void HelpViewerWindow::ShowTopic(const QString& topic) {
  browser_->setSource(TopicUrl(topic.isEmpty() ? file_->defaultTopic() : topic),
                      QTextDocument::HtmlResource);
}

void HelpViewerWindow::ShowContents() { panes_->setCurrentIndex(0); }
void HelpViewerWindow::ShowIndex() { panes_->setCurrentIndex(1); }

void HelpViewerWindow::ShowSearch(const QString& query) {
  panes_->setCurrentIndex(2);
  searchEdit_->setText(query);
  // An empty query only clears the edit field; results of an earlier search stay listed.
  if (!query.isEmpty()) RunSearch(query);
}

void HelpViewerWindow::RunSearch(const QString& query) {
  searchResults_->clear();
  // The pointers are used only inside the loop: each item gets its own title and path.
  for (const SearchableTopic* topic : SearchTopics(Searchable(), query)) {
    auto* item = new QListWidgetItem(topic->title, searchResults_);
    item->setData(kTopicRole, topic->path);
  }
}

const std::vector<SearchableTopic>& HelpViewerWindow::Searchable() {
  // An empty list means "not read yet", so a file that yields no topics is scanned again at each
  // search. Otherwise the first search pays for reading every topic and later ones reuse the
  // texts.
  if (!searchable_.empty()) return searchable_;
  for (const QString& object : file_->objects()) {
    if (!IsTopicFile(object)) continue;
    std::optional<QByteArray> bytes = file_->Read(object);
    // An object that cannot be read is left out of the search without a message.
    if (!bytes) continue;
    const QString html = DecodeHelpText(*bytes);
    searchable_.emplace_back(object, TopicTitle(html, object),
                             QTextDocumentFragment::fromHtml(html).toPlainText());
  }
  return searchable_;
}

void HelpViewerWindow::SelectIndexEntry(const QString& typed) {
  for (int row = 0; row < indexList_->count(); ++row) {
    // Takes the first row that begins with the typed text, so "pri" finds an indented "Printing".
    // Empty input matches the first row, and no match leaves the selection as it was.
    if (indexList_->item(row)->text().trimmed().startsWith(typed.trimmed(), Qt::CaseInsensitive)) {
      indexList_->setCurrentRow(row);
      return;
    }
  }
}

QStringList HelpViewerWindow::LookupKeywords(const QString& keywords) const {
  QStringList topics;
  const QStringList wanted = keywords.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // Trimming lets "a; b" find "b". Results follow the order of the keywords, then that of the
  // index.
  for (const QString& keyword : wanted) CollectKeywordTopics(index_, keyword.trimmed(), topics);
  return topics;
}

void HelpViewerWindow::FollowLink(const QUrl& link) {
  // Tested before resolving, because a store address has a scheme of its own and would otherwise
  // match neither branch below.
  if (std::optional<QString> topic = StoreTopic(link)) {
    ShowTopic(*topic);
    return;
  }
  // Relative links start from the shown topic: "c.htm" in chm:/b/a.htm becomes chm:/b/c.htm. An
  // address with its own scheme stays unchanged.
  QUrl target = browser_->source().resolved(link);
  if (target.scheme() == kHelpScheme) {
    browser_->setSource(target, QTextDocument::HtmlResource);
  } else if (IsOutsideAddress(target)) {
    openOutside_(target);
  }
}

void HelpViewerWindow::AskForAddress() {
  bool accepted = false;
  QString address =
      QInputDialog::getText(this, QStringLiteral("Ugrás URL-re"), QStringLiteral("Cím:"),
                            QLineEdit::Normal, QString(), &accepted);
  // The text is treated like a clicked link, so an address without a scheme is resolved against
  // the shown topic.
  if (accepted && !address.trimmed().isEmpty()) FollowLink(QUrl(address.trimmed()));
}

QString HelpViewerWindow::CurrentTopic() const { return browser_->source().path(); }

QString HelpViewerWindow::TopicText() const { return browser_->toPlainText(); }

void OpenInBrowser(const QUrl& address) { QDesktopServices::openUrl(address); }

}  // namespace meresszim
