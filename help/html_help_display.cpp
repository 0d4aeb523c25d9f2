// The display operations of HTMLHelp: each checks the help file, then asks the viewer.

#include <QCoreApplication>

#include "help/html_help.h"

namespace meresszim {
namespace {

constexpr std::uint32_t kJumpToUrlCommand = 0xEFFF;

// Blank: nothing but spaces.
bool IsBlank(const QString& text) {
  // all_of is true for an empty range, so an empty text counts as blank too. A tab or any other
  // white space makes the text not blank.
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// Turns an empty property into "no value", so the record's optional fields tell "not set" apart
// from a text.
std::optional<QString> UnlessEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

bool HTMLHelp::PrepareHelpFile() {
  // The && stops at a wrong extension, so the disk is searched only for a name that can be a help
  // file. EnsureFileExists receives the member itself and may replace a bare name in it by the
  // resolved path.
  return CheckHelpFileExtension(m_CHMFile) && EnsureFileExists(m_CHMFile);
}

QString HTMLHelp::FileSpecification() const {
  // "C:/Help/Library.chm" with the window type "main" gives "C:/Help/Library.chm>main"; with a
  // blank window type the file goes out unchanged.
  return IsBlank(m_HHWindow) ? m_CHMFile : m_CHMFile + QLatin1Char('>') + m_HHWindow;
}

WindowHandle HTMLHelp::Owner(WindowHandle CallingForm) const {
  return m_HHShowOnTop ? CallingForm : 0;
}

void HTMLHelp::DisplayInFrame(HelpCommand command, const HelpDatum& datum,
                              WindowHandle CallingForm) {
  // This must run before FileSpecification, which reads the path that the preparation may have
  // rewritten. When it fails, the viewer is not called and m_HHWndHandle keeps its earlier value.
  if (!PrepareHelpFile()) return;
  m_HHWndHandle =
      platform_.viewer->HtmlHelpA(Owner(CallingForm), FileSpecification(), command, datum);
}

void HTMLHelp::HHDisplayTopicURL(WindowHandle CallingForm) {
  DisplayInFrame(HH_DISPLAY_TOPIC, m_HHTopicURL, CallingForm);
}

void HTMLHelp::HHDisplayTopicID(WindowHandle CallingForm) {
  DisplayInFrame(HH_HELP_CONTEXT, m_HHTopicID, CallingForm);
}

void HTMLHelp::HHDisplaySearch(WindowHandle CallingForm) {
  HH_FTS_QUERY query;
  query.fExecute = true;
  DisplayInFrame(HH_DISPLAY_SEARCH, query, CallingForm);
}

void HTMLHelp::HHDisplayIndex(WindowHandle CallingForm) {
  DisplayInFrame(HH_DISPLAY_INDEX, std::monostate{}, CallingForm);
}

void HTMLHelp::HHDisplayContents(WindowHandle CallingForm) {
  DisplayInFrame(HH_DISPLAY_TOC, std::monostate{}, CallingForm);
}

HH_AKLINK HTMLHelp::LookupRecord(const QString& keywords) const {
  HH_AKLINK link;
  link.pszKeywords = keywords;
  link.pszUrl = UnlessEmpty(m_HHDefaultURL);
  link.pszMsgText = UnlessEmpty(m_HHMsgText);
  link.pszMsgTitle = UnlessEmpty(m_HHMsgTitle);
  // Set only when not blank, by the same test as in FileSpecification.
  if (!IsBlank(m_HHWindow)) link.pszWindow = m_HHWindow;
  return link;
}

// The window type travels in the lookup record, so the file goes to the viewer alone.
void HTMLHelp::HHDisplayKeyword(WindowHandle CallingForm) {
  if (!PrepareHelpFile()) return;
  HelpViewerApi& viewer = *platform_.viewer;
  // The lookup command needs a help window that is already open, so the topic is displayed first.
  // The handle of the second call replaces that of the first.
  m_HHWndHandle =
      viewer.HtmlHelpA(Owner(CallingForm), m_CHMFile, HH_DISPLAY_TOPIC, std::monostate{});
  m_HHWndHandle =
      viewer.HtmlHelpA(Owner(CallingForm), m_CHMFile, HH_KEYWORD_LOOKUP, LookupRecord(m_HHKeyword));
}

void HTMLHelp::HHDisplayALink(WindowHandle CallingForm) {
  if (!PrepareHelpFile()) return;
  m_HHWndHandle = platform_.viewer->HtmlHelpA(Owner(CallingForm), m_CHMFile, HH_ALINK_LOOKUP,
                                              LookupRecord(m_HHALink));
}

void HTMLHelp::HHClose() {
  platform_.viewer->HtmlHelpA(0, QString(QLatin1String("")), HH_CLOSE_ALL, std::monostate{});
}

void HTMLHelp::HHInvokeWhatsThisHelp(WindowHandle CallingForm) { EnterContextHelp(CallingForm); }

void HTMLHelp::HHDeleteJumpURLSysMenu(WindowHandle HH_hWnd) {
  DeleteSystemCommand(HH_hWnd, kJumpToUrlCommand);
}

QString HTMLHelp::HHSetHelpFile(std::int16_t intSelHelpFile) const {
  switch (intSelHelpFile) {
    case 1:
      // programFolder has no trailing "/", so the separator is added here.
      return platform_.programFolder + QStringLiteral("/Library.chm");
    case 2:
      return QStringLiteral("Library.txt");
    default:
      return QString();
  }
}

}  // namespace meresszim
