// HHDisplayPopup: a short text beside the mouse cursor, from a text file inside the help file,
// from the program's string table or from HHPopupText.

#include <QCursor>

#include "help/html_help.h"

namespace meresszim {
namespace {

constexpr std::int32_t kPopupFromFile = 1;
constexpr std::int32_t kPopupFromStringTable = 2;
constexpr std::int32_t kPopupFromText = 4;

const QString kDefaultPopupFont = QStringLiteral("Arial");
const QString kDefaultPopupSize = QStringLiteral("10");

}  // namespace

void HTMLHelp::HHDisplayPopup(WindowHandle CallingForm) {
  if (m_HHPopupType == 0) return;
  // Only the file popup reads from the help file; the other types work without CHMFile.
  if (m_HHPopupType == kPopupFromFile && !PrepareHelpFile()) return;
  if (m_HHPopupType == kPopupFromText && m_HHPopupText.isEmpty()) return;
  // Building the record also writes the default font and size into empty members, even if the
  // extension check below then ends the call.
  HH_POPUP popup = PopupRecord();
  std::optional<QString> file;
  if (m_HHPopupType == kPopupFromFile) {
    if (!CheckPopupFileExtension(m_HHPopupFile)) return;
    // "::/" separates the help file from a file inside it: "C:/Help/Library.chm" and "popups.txt"
    // give "C:/Help/Library.chm::/popups.txt". For the other types file stays without a value.
    file = m_CHMFile + QStringLiteral("::/") + m_HHPopupFile;
  } else if (m_HHPopupType != kPopupFromStringTable && m_HHPopupType != kPopupFromText) {
    // An unknown type such as 3 ends here without a popup.
    return;
  }
  platform_.viewer->HtmlHelpA(CallingForm, file, HH_DISPLAY_TEXT_POPUP, popup);
  // Reached only after the viewer was asked, so every early return above keeps the caller's
  // colours and font for the next try.
  ResetPopupStyle();
}

HH_POPUP HTMLHelp::PopupRecord() {
  HH_POPUP popup;
  bool literal = m_HHPopupType == kPopupFromStringTable || m_HHPopupType == kPopupFromText;
  // The number goes to the viewer only for a file popup. A string table popup has its text looked
  // up below, so its number is not passed on.
  popup.idString = literal ? 0 : static_cast<std::uint32_t>(m_HHPopupID);
  // An empty std::function throws when called, hence the test; without a lookup pszText keeps its
  // initial value.
  if (m_HHPopupType == kPopupFromStringTable && platform_.stringResource) {
    popup.pszText = platform_.stringResource(m_HHPopupID);
  } else if (m_HHPopupType == kPopupFromText) {
    popup.pszText = m_HHPopupText;
  }
  popup.pt = QCursor::pos();
  // One flag switches both colours together, so a custom text colour is not mixed with a standard
  // background.
  popup.clrForeground = m_HHPopupCustomColors ? m_HHPopupCustomTextColor : m_HHPopupTextColor;
  popup.clrBackground = m_HHPopupCustomColors ? m_HHPopupCustomBackColor : m_HHPopupBackColor;
  popup.pszFont = PopupFontSpecification();
  return popup;
}

QString HTMLHelp::PopupFontSpecification() {
  if (m_HHPopupTextFont.isEmpty()) m_HHPopupTextFont = kDefaultPopupFont;
  if (m_HHPopupTextSize.isEmpty()) m_HHPopupTextSize = kDefaultPopupSize;
  // Arial, 10, bold and italic give "Arial, 10, ascii, Bold Italic "; the space after the last
  // style stays. With no style the text ends after "ascii, ".
  QString fontText =
      m_HHPopupTextFont + QStringLiteral(", ") + m_HHPopupTextSize + QStringLiteral(", ascii, ");
  if (m_HHPopupTextBold) fontText += QStringLiteral("Bold ");
  if (m_HHPopupTextItalic) fontText += QStringLiteral("Italic ");
  if (m_HHPopupTextUnderline) fontText += QStringLiteral("Underline");
  return fontText;
}

void HTMLHelp::ResetPopupStyle() {
  m_HHPopupCustomTextColor = 0;
  m_HHPopupCustomBackColor = 0;
  m_HHPopupTextColor = 0;
  m_HHPopupBackColor = 0;
  m_HHPopupTextFont = kDefaultPopupFont;
  m_HHPopupTextSize = kDefaultPopupSize;
  m_HHPopupTextBold = false;
  m_HHPopupTextItalic = false;
  m_HHPopupTextUnderline = false;
}

bool HTMLHelp::CheckPopupFileExtension(const QString& name) {
  // Only the last three characters are compared, ignoring case, so "Notes.TXT" passes.
  if (name.right(3).compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) return true;
  ShowWarningBox(QStringLiteral("The file specified as the text popup source, '") + name +
                 QStringLiteral("', is not a valid popup file."));
  return false;
}

}  // namespace meresszim
