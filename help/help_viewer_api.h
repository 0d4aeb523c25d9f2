#pragma once
// The call into the help viewer (HtmlHelpA): an owner window, a file argument, a command
// and one datum. The commands and records keep the names of the HTML Help interface; texts
// that the interface passes as a null pointer are "absent" here (an empty optional).
//
// File argument: a help file path, optionally followed by "::/" and a file inside it
// (the popup text file) and by ">" and a window type name.

#include <QMargins>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

#include "help/window_handles.h"

namespace meresszim {

enum HelpCommand : std::uint32_t {
  HH_DISPLAY_TOPIC = 0,
  HH_DISPLAY_TOC = 1,
  HH_DISPLAY_INDEX = 2,
  HH_DISPLAY_SEARCH = 3,
  HH_KEYWORD_LOOKUP = 13,
  HH_DISPLAY_TEXT_POPUP = 14,
  HH_HELP_CONTEXT = 15,
  HH_CLOSE_ALL = 18,
  HH_ALINK_LOOKUP = 19,
};

// A colour as 0x00BBGGRR.
using COLORREF = std::int32_t;

struct HH_FTS_QUERY {
  int cbStruct = sizeof(HH_FTS_QUERY);
  bool fUniCodeStrings = false;
  QString pszSearchQuery;
  std::int32_t iProximity = 0;
  bool fStemmedSearch = false;
  bool fTitleOnly = false;
  bool fExecute = false;
  QString pszWindow;
};

struct HH_AKLINK {
  int cbStruct = sizeof(HH_AKLINK);
  bool fReserved = false;
  QString pszKeywords;                 // keywords separated by ";"
  std::optional<QString> pszUrl;       // topic shown when nothing is found
  std::optional<QString> pszMsgText;   // message shown when nothing is found
  std::optional<QString> pszMsgTitle;  // its title
  std::optional<QString> pszWindow;    // window type
  bool fIndexOnFail = false;
};

struct HH_POPUP {
  int cbStruct = sizeof(HH_POPUP);
  std::intptr_t hinst = 0;
  std::uint32_t idString = 0;  // number of a text in the popup text file
  std::optional<QString> pszText;
  QPoint pt;                    // on the screen
  COLORREF clrForeground = -1;  // -1: the viewer's default
  COLORREF clrBackground = -1;
  QMargins rcMargins{-1, -1, -1, -1};  // -1: the viewer's default margin
  QString pszFont;                     // "face, size, charset, style words"
};

// The datum of a call: none (0), a topic path, a number (context id), or a record.
using HelpDatum =
    std::variant<std::monostate, QString, std::int32_t, HH_FTS_QUERY, HH_AKLINK, HH_POPUP>;

class HelpViewerApi {
 public:
  virtual ~HelpViewerApi() = default;
  // The handle of the window the viewer used (a viewer window or a popup); 0 when it opened
  // nothing. Returns at once: the windows it opens are not modal. An absent file
  // argument is the null text of the interface.
  virtual WindowHandle HtmlHelpA(WindowHandle owner, const std::optional<QString>& file,
                                 HelpCommand command, const HelpDatum& datum) = 0;
};

}  // namespace meresszim
