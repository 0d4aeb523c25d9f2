#pragma once
// The window's texts that more than one place uses: captions, message titles and message texts.

#include <QString>

namespace meresszim::text {

// A line break inside a message text, as the program has always written it.
inline const QString kLineBreak = QStringLiteral("\r\n");

inline const QString kProgramTitle = QStringLiteral("Mérések szimulációja");
inline const QString kOpenResultFileCaption = QStringLiteral("Fájl megnyitása...");
inline const QString kCloseResultFileCaption = QStringLiteral("Fájl bezárása");
inline const QString kCreateFilePrompt =
    QStringLiteral("Fájl létrehozásához kattintson a Fájl megnyitása... gombra");
inline const QString kBrowsePrompt =
    QStringLiteral("Kattintson a Tallózás... gombra a fájl beolvasásához.");

inline const QString kFileErrorTitle = QStringLiteral("Fájlkezelési hiba");
inline const QString kBadDataTitle = QStringLiteral("Hibás adat");
inline const QString kErrorTitle = QStringLiteral("Hiba");
inline const QString kFileOpenTitle = QStringLiteral("Fájl megnyitása");
inline const QString kBadDefinitionTitle = QStringLiteral("Hibás kísérletleírás");

inline const QString kCloseFirst = QStringLiteral("Előbb be kell zárni a már megnyitott fájlt.");
inline const QString kOverwriteQuestion =
    QStringLiteral("A kiválasztott fájl már létezik. Felülírja?");
inline const QString kOutOfRange =
    QStringLiteral("A faktor értékének a fenti határokon belül kell lennie!");
inline const QString kNotComputable =
    QStringLiteral("A mérés eredménye ezekkel a faktorértékekkel nem számítható ki.");

// The text of the series frame's help label: four paragraphs, one empty line between them.
QString SeriesHelpText();

// Why the data-file library refused to open or create a file, as the warning words it:
// a locked file, a file that is not a data file of ours (or is damaged), or another failure;
// the library's reason follows the fixed text on a line of its own.
QString OpenFailureText();
// A failed write of a logged measurement, with the library's reason.
QString SaveFailureText();
// A failed finish (the blank last case deleted, the file closed), with the library's reason.
QString CloseFailureText();

}  // namespace meresszim::text
