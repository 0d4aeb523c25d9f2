/*
 * Turns a popup record into a small label on screen and reads the two text formats that popups
 * use. The constructor takes font, margins and colours from the record, with a fallback for values
 * not given, then sizes and places the label. The two parsers keep no state, so they can be called
 * without a popup.
 */
#include "help/help_popup.h"

#include <QColor>
#include <QFont>
#include <QRegularExpression>

namespace meresszim {
namespace {

constexpr int kDefaultMargin = 8;

// Red sits in the lowest byte: 0x336699 gives red 0x99, green 0x66, blue 0x33.
QColor ColorOf(COLORREF color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int MarginOr(int margin) { return margin < 0 ? kDefaultMargin : margin; }

}  // namespace

HelpPopup::HelpPopup(const QString& text, const HH_POPUP& popup, QWidget* owner)
    : QLabel(text, owner, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("HelpPopup"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
  setMaximumWidth(400);
  setFont(PopupFont(popup.pszFont));
  const QMargins& margins = popup.rcMargins;
  setContentsMargins(MarginOr(margins.left()), MarginOr(margins.top()), MarginOr(margins.right()),
                     MarginOr(margins.bottom()));
  // One colour left at -1 drops the other too, so a given colour is never mixed with a palette
  // colour.
  bool ownColors = popup.clrForeground != -1 && popup.clrBackground != -1 &&
                   popup.clrForeground != popup.clrBackground;
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText,
                  ownColors ? ColorOf(popup.clrForeground) : colors.color(QPalette::ToolTipText));
  colors.setColor(QPalette::Window,
                  ownColors ? ColorOf(popup.clrBackground) : colors.color(QPalette::ToolTipBase));
  setPalette(colors);
  setAutoFillBackground(true);
  // Measured last, because the size depends on the font, margins and maximum width set above.
  adjustSize();
  move(popup.pt);
}

QFont PopupFont(const QString& fontText) {
  // "Arial, 9, 0, bold italic" gives Arial at 9 points, bold and italic. The third part is
  // ignored, and a missing or invalid part leaves the default font's value.
  QStringList parts = fontText.split(QLatin1Char(','));
  QFont font;
  if (!parts.value(0).trimmed().isEmpty()) font.setFamily(parts.value(0).trimmed());
  bool isNumber = false;
  int size = parts.value(1).trimmed().toInt(&isNumber);
  if (isNumber && size > 0) font.setPointSize(size);
  const QStringList styles = parts.value(3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& style : styles) {
    if (style.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0) font.setBold(true);
    if (style.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0) font.setItalic(true);
    if (style.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0)
      font.setUnderline(true);
  }
  return font;
}

// Lines gather until the next ".topic" line stores them under the current number. Lines before the
// first entry are dropped, and a repeated number keeps its last text.
std::map<std::uint32_t, QString> ParsePopupTexts(const QString& text) {
  std::map<std::uint32_t, QString> texts;
  std::optional<std::uint32_t> current;
  QStringList lines;
  auto finish = [&] {
    if (current) texts[*current] = lines.join(QLatin1Char('\n')).trimmed();
    lines.clear();
  };
  const QStringList allLines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
  for (const QString& line : allLines) {
    if (!line.startsWith(QLatin1String(".topic"), Qt::CaseInsensitive)) {
      lines.append(line);
      continue;
    }
    finish();
    bool isNumber = false;
    std::uint32_t id = line.mid(6).trimmed().toUInt(&isNumber);
    current = isNumber ? std::optional<std::uint32_t>(id) : std::nullopt;
  }
  // The last entry has no ".topic" line behind it to store it.
  finish();
  return texts;
}

}  // namespace meresszim
