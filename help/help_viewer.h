#pragma once
// The help viewer behind HtmlHelpA: our own non-modal windows showing compiled help files.
//
// One window per help file and window type; a later call for the same pair reuses it. The
// commands: a topic (0, the default topic when none is given), the contents (1), index (2) and
// search (3) panes, a keyword or associative-link lookup in the index (13, 19), a text popup
// (14), a topic by context number (15, the default topic where the file maps none), and
// closing every window (18). The result is the handle of the window used, 0 when nothing was
// opened. A help file that cannot be read is reported in the viewer's own box.

#include <QPointer>
#include <QUrl>
#include <functional>
#include <vector>

#include "help/help_viewer_api.h"
#include "help/prompts.h"

namespace meresszim {

class HelpViewerWindow;

class HelpViewer final : public HelpViewerApi {
 public:
  using LinkOpener = std::function<void(const QUrl&)>;

  // openOutside receives the web and e-mail links that the user follows.
  explicit HelpViewer(Prompts& prompts, LinkOpener openOutside);
  ~HelpViewer() override;

  WindowHandle HtmlHelpA(WindowHandle owner, const std::optional<QString>& file,
                         HelpCommand command, const HelpDatum& datum) override;

  // The viewer windows open now, oldest first.
  std::vector<HelpViewerWindow*> Windows() const;
  // The popup shown now, if any.
  QWidget* Popup() const;

 private:
  struct FileSpecification {
    QString path;
    QString inner;  // the file inside the help file, after "::"
    QString windowType;
  };
  static FileSpecification Split(const QString& file);

  HelpViewerWindow* FindWindow(const QString& path, const QString& windowType) const;
  // The window for the file and window type, opened when there is none yet.
  HelpViewerWindow* OpenWindow(const QString& path, const QString& windowType, WindowHandle owner);
  WindowHandle ShowIn(HelpViewerWindow* window, const std::function<void(HelpViewerWindow&)>& show);
  WindowHandle DisplayTopic(const FileSpecification& file, const QString& topic,
                            WindowHandle owner);
  WindowHandle DisplayContext(const FileSpecification& file, std::int32_t context,
                              WindowHandle owner);
  WindowHandle Lookup(const FileSpecification& file, const HH_AKLINK& link, WindowHandle owner);
  WindowHandle DisplayPopup(const std::optional<QString>& file, const HH_POPUP& popup,
                            WindowHandle owner);
  std::optional<QString> PopupText(const QString& file, std::uint32_t id);
  void CloseAll();

  Prompts& prompts_;
  LinkOpener openOutside_;
  std::vector<QPointer<HelpViewerWindow>> windows_;
  QPointer<QWidget> popup_;
};

// The program's viewer, made at its first use: boxes through DialogPrompts, web links in the
// user's browser.
HelpViewer& ProgramHelpViewer();

}  // namespace meresszim
