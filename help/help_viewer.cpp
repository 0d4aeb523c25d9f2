/*
 * Carries out help commands by opening, reusing and closing viewer windows and one text popup. A
 * command's file text is split into path, window type and inner path; display commands then get a
 * window from OpenWindow and pass it to ShowIn, which fills it and brings it to the front. Popup
 * texts take a separate way and need no viewer window. The window list holds guarded pointers, so
 * a window deleted elsewhere reads as null and is skipped. A result of 0 means that no window or
 * popup was shown.
 */
#include "help/help_viewer.h"

#include <QFileInfo>

#include "help/chm_file.h"
#include "help/help_popup.h"
#include "help/help_viewer_window.h"

namespace meresszim {
namespace {

const QString kViewerTitle = QStringLiteral("Súgó");

// Relative paths are completed from the current folder; symbolic links are not resolved, so a file
// reached through a link counts as a different one.
bool SameAbsolutePath(const QString& a, const QString& b) {
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

HelpViewer::HelpViewer(Prompts& prompts, LinkOpener openOutside)
    : prompts_(prompts), openOutside_(std::move(openOutside)) {}

HelpViewer::~HelpViewer() { CloseAll(); }

// The help class joins ">window" and "::/inner" right behind a file name that ends in "chm"; a
// folder name may hold ">" or "::" itself, so only a mark behind that ending counts.
HelpViewer::FileSpecification HelpViewer::Split(const QString& file) {
  const auto endsInHelpExtension = [](QStringView text) {
    return text.endsWith(QLatin1String("chm"), Qt::CaseInsensitive);
  };
  FileSpecification parts;
  QString rest = file;
  const qsizetype window = file.lastIndexOf(QLatin1Char('>'));
  if (window >= 0 && endsInHelpExtension(QStringView(file).left(window))) {
    parts.windowType = file.mid(window + 1).trimmed();
    rest = file.left(window);
  }
  // In "/a::b/help.chm::/x.htm" the first mark follows "a" and is passed over; the second follows
  // "chm", which gives the path "/a::b/help.chm" and the inner path "/x.htm".
  qsizetype inner = rest.indexOf(QLatin1String("::"));
  while (inner >= 0 && !endsInHelpExtension(QStringView(rest).left(inner))) {
    inner = rest.indexOf(QLatin1String("::"), inner + 1);
  }
  parts.path = inner < 0 ? rest : rest.left(inner);
  if (inner >= 0) parts.inner = rest.mid(inner + 2);
  return parts;
}

// Returns a separate list of the windows still alive, so a caller may delete windows while walking
// it.
std::vector<HelpViewerWindow*> HelpViewer::Windows() const {
  std::vector<HelpViewerWindow*> open;
  for (const QPointer<HelpViewerWindow>& window : windows_) {
    if (window) open.push_back(window.data());
  }
  return open;
}

QWidget* HelpViewer::Popup() const { return popup_.data(); }

// Both file and window type must match, so one file can be open in several windows, one for each
// type.
HelpViewerWindow* HelpViewer::FindWindow(const QString& path, const QString& windowType) const {
  for (HelpViewerWindow* window : Windows()) {
    if (SameAbsolutePath(window->file().path(), path) &&
        window->windowType().compare(windowType, Qt::CaseInsensitive) == 0)
      return window;
  }
  return nullptr;
}

HelpViewerWindow* HelpViewer::OpenWindow(const QString& path, const QString& windowType,
                                         WindowHandle owner) {
  if (HelpViewerWindow* open = FindWindow(path, windowType)) return open;
  // Stays as the message when the file cannot be opened for a cause that Open does not explain; a
  // damaged file replaces it.
  QString reason = QStringLiteral("A súgófájl nem nyitható meg");
  std::unique_ptr<ChmFile> file = ChmFile::Open(path, &reason);
  if (!file) {
    prompts_.ShowMessage(MessageRequest{nullptr, kViewerTitle, reason + QStringLiteral(": ") + path,
                                        PromptIcon::Warning, PromptButtons::Ok});
    return nullptr;
  }
  auto* window = new HelpViewerWindow(std::move(file), windowType, openOutside_, WindowOf(owner));
  // Drops entries of windows already deleted, so the list does not grow with each window opened
  // and closed.
  std::erase_if(windows_, [](const QPointer<HelpViewerWindow>& old) { return old.isNull(); });
  windows_.emplace_back(window);
  return window;
}

// Accepts the null that OpenWindow returns on failure, so callers can chain the two without a
// check.
WindowHandle HelpViewer::ShowIn(HelpViewerWindow* window,
                                const std::function<void(HelpViewerWindow&)>& show) {
  if (window == nullptr) return 0;
  show(*window);
  // Showing contents, index or search may leave a new window without a topic; a window that
  // already has one keeps it.
  if (window->CurrentTopic().isEmpty()) window->ShowTopic(QString());
  window->show();
  window->raise();
  window->activateWindow();
  return HandleOf(window);
}

WindowHandle HelpViewer::HtmlHelpA(WindowHandle owner, const std::optional<QString>& file,
                                   HelpCommand command, const HelpDatum& datum) {
  FileSpecification target = Split(file.value_or(QString()));
  switch (command) {
    case HH_DISPLAY_TOPIC: {
      const QString* topic = std::get_if<QString>(&datum);
      // A topic given as the datum wins over the one in the file text: "help.chm::/a.htm" with the
      // datum "/b.htm" shows "/b.htm".
      return DisplayTopic(target, topic ? *topic : target.inner, owner);
    }
    case HH_DISPLAY_TOC:
      return ShowIn(OpenWindow(target.path, target.windowType, owner),
                    [](HelpViewerWindow& window) { window.ShowContents(); });
    case HH_DISPLAY_INDEX:
      return ShowIn(OpenWindow(target.path, target.windowType, owner),
                    [](HelpViewerWindow& window) { window.ShowIndex(); });
    case HH_DISPLAY_SEARCH: {
      const auto* query = std::get_if<HH_FTS_QUERY>(&datum);
      QString words = query ? query->pszSearchQuery : QString();
      return ShowIn(OpenWindow(target.path, target.windowType, owner),
                    [&](HelpViewerWindow& window) { window.ShowSearch(words); });
    }
    case HH_KEYWORD_LOOKUP:
    case HH_ALINK_LOOKUP: {
      const auto* link = std::get_if<HH_AKLINK>(&datum);
      return link ? Lookup(target, *link, owner) : 0;
    }
    case HH_DISPLAY_TEXT_POPUP: {
      const auto* popup = std::get_if<HH_POPUP>(&datum);
      // Gets the unsplit file, because PopupText splits it itself and a missing file must stay
      // distinct from an empty one.
      return popup ? DisplayPopup(file, *popup, owner) : 0;
    }
    case HH_HELP_CONTEXT: {
      const auto* context = std::get_if<std::int32_t>(&datum);
      return context ? DisplayContext(target, *context, owner) : 0;
    }
    case HH_CLOSE_ALL:
      CloseAll();
      return 0;
  }
  return 0;
}

WindowHandle HelpViewer::DisplayTopic(const FileSpecification& file, const QString& topic,
                                      WindowHandle owner) {
  return ShowIn(OpenWindow(file.path, file.windowType, owner),
                [&](HelpViewerWindow& window) { window.ShowTopic(topic); });
}

WindowHandle HelpViewer::DisplayContext(const FileSpecification& file, std::int32_t context,
                                        WindowHandle owner) {
  // A number without a topic in the file is passed on as an empty topic name, so the window still
  // opens.
  return ShowIn(OpenWindow(file.path, file.windowType, owner), [&](HelpViewerWindow& window) {
    window.ShowTopic(window.file().TopicForContext(context).value_or(QString()));
  });
}

// Found: the first topic of the keywords. Not found: the record's message, then its default
// topic; without one, an open window of the file stays as it is and nothing else is opened.
WindowHandle HelpViewer::Lookup(const FileSpecification& file, const HH_AKLINK& link,
                                WindowHandle owner) {
  // The record's window type wins over the one in the file text, even when it is empty.
  QString windowType = link.pszWindow.value_or(file.windowType).trimmed();
  // The keywords are looked up through a window, so one is opened first; a new one stays hidden
  // until ShowIn.
  HelpViewerWindow* window = OpenWindow(file.path, windowType, owner);
  if (window == nullptr) return 0;
  QStringList topics = window->LookupKeywords(link.pszKeywords);
  if (!topics.isEmpty()) {
    return ShowIn(window, [&](HelpViewerWindow& shown) { shown.ShowTopic(topics.first()); });
  }
  if (link.pszMsgText) {
    prompts_.ShowMessage(MessageRequest{nullptr, link.pszMsgTitle.value_or(kViewerTitle),
                                        *link.pszMsgText, PromptIcon::Information,
                                        PromptButtons::Ok});
  }
  if (link.pszUrl) {
    return ShowIn(window, [&](HelpViewerWindow& shown) { shown.ShowTopic(*link.pszUrl); });
  }
  if (window->isVisible()) return HandleOf(window);
  // Still hidden, so nothing was shown in it. Deleting it turns its entry in the list to null, and
  // the next lookup opens a new window instead of finding this one.
  delete window;
  return 0;
}

// Opens the help file anew for each call and asks for no reason, so a file, object or number that
// cannot be found gives nothing and shows no message.
std::optional<QString> HelpViewer::PopupText(const QString& file, std::uint32_t id) {
  FileSpecification target = Split(file);
  std::unique_ptr<ChmFile> help = ChmFile::Open(target.path);
  std::optional<QByteArray> bytes = help ? help->Read(target.inner) : std::nullopt;
  if (!bytes) return std::nullopt;
  std::map<std::uint32_t, QString> texts = ParsePopupTexts(DecodeHelpText(*bytes));
  auto found = texts.find(id);
  return found == texts.end() ? std::nullopt : std::optional<QString>(found->second);
}

WindowHandle HelpViewer::DisplayPopup(const std::optional<QString>& file, const HH_POPUP& popup,
                                      WindowHandle owner) {
  // The record's own text comes first; the file is read only when the record has none. An own text
  // that is empty shows no popup and does not fall back to the file.
  std::optional<QString> text = popup.pszText;
  if (!text && file) text = PopupText(*file, popup.idString);
  if (!text || text->isEmpty()) return 0;
  // Closed only once there is a new text, so a failed request leaves the earlier popup in place.
  if (popup_) popup_->close();
  popup_ = new HelpPopup(*text, popup, WindowOf(owner));
  popup_->show();
  return HandleOf(popup_);
}

// Also run by the destructor. It may be called repeatedly: the list is empty by then, and deleting
// a null popup does nothing.
void HelpViewer::CloseAll() {
  for (HelpViewerWindow* window : Windows()) delete window;
  windows_.clear();
  delete popup_.data();
}

// Made once and kept until the process ends: its windows must not be deleted after the
// application object is gone.
HelpViewer& ProgramHelpViewer() {
  static DialogPrompts prompts;
  static HelpViewer* viewer = new HelpViewer(prompts, OpenInBrowser);
  return *viewer;
}

}  // namespace meresszim
