#pragma once
// The viewer's text popup: a small frameless window with a short text, shown at a point of
// the screen and closed by the next click anywhere. Also the popup text files that a help
// file may hold: ".topic N" lines, each followed by the text of popup N.

#include <QLabel>
#include <cstdint>
#include <map>

#include "help/help_viewer_api.h"

namespace meresszim {

class HelpPopup final : public QLabel {
 public:
  // Colours -1 take the palette's; a text colour equal to the background colour would hide
  // the text, so that pair takes the palette's as well. Margins -1 take the default margin.
  HelpPopup(const QString& text, const HH_POPUP& popup, QWidget* owner);
};

// The font that a text "face, size, charset, style words" (Bold, Italic, Underline).
QFont PopupFont(const QString& fontText);

// The texts of a popup text file by number; entries without a numeric id are skipped.
std::map<std::uint32_t, QString> ParsePopupTexts(const QString& text);

}  // namespace meresszim
