#pragma once
// The program's messages: the captions, titles and texts of the window's boxes that every face
// shows (the window, the page, the class server), written here once, in UTF-8. Standard library
// only: a face turns them into its own strings.

#include <string>
#include <string_view>

namespace meresszim::text {

// A line break inside a message text, as the program has always written it.
inline constexpr std::string_view kLineBreak = "\r\n";

inline constexpr std::string_view kProgramTitle = "Mérések szimulációja";
inline constexpr std::string_view kOpenResultFileCaption = "Fájl megnyitása...";
inline constexpr std::string_view kCloseResultFileCaption = "Fájl bezárása";
inline constexpr std::string_view kCreateFilePrompt =
    "Fájl létrehozásához kattintson a Fájl megnyitása... gombra";
inline constexpr std::string_view kBrowsePrompt =
    "Kattintson a Tallózás... gombra a fájl beolvasásához.";

inline constexpr std::string_view kFileErrorTitle = "Fájlkezelési hiba";
inline constexpr std::string_view kBadDataTitle = "Hibás adat";
inline constexpr std::string_view kErrorTitle = "Hiba";
inline constexpr std::string_view kFileOpenTitle = "Fájl megnyitása";
inline constexpr std::string_view kBadDefinitionTitle = "Hibás kísérletleírás";
inline constexpr std::string_view kSelectionErrorTitle = "Kijelölési hiba";

inline constexpr std::string_view kCloseFirst = "Előbb be kell zárni a már megnyitott fájlt.";
inline constexpr std::string_view kOverwriteQuestion =
    "A kiválasztott fájl már létezik. Felülírja?";
inline constexpr std::string_view kOutOfRange =
    "A faktor értékének a fenti határokon belül kell lennie!";
inline constexpr std::string_view kNotComputable =
    "A mérés eredménye ezekkel a faktorértékekkel nem számítható ki.";
inline constexpr std::string_view kSaveFailed = "Az eredmény mentése NEM sikerült!";
inline constexpr std::string_view kDesignValuesOutOfRange =
    "A faktorok értékeinek az értelmezési tartományon belül kell lenniük!";
inline constexpr std::string_view kDesignFileRead = "A fájl beolvasása sikeresen befejeződött!";
inline constexpr std::string_view kSeriesFinished =
    "Az eredmények szimulációja sikeresen befejeződött!";
inline constexpr std::string_view kColumnCountMismatch =
    "A kijelölt oszlopok számának meg kell egyeznie a faktorok számával.";
inline constexpr std::string_view kColumnsNotConsecutive =
    "A kijelölt oszlopoknak egymás után kell következniük.";

// The column choice's refusal when too few or too many columns were chosen, with how many the
// experiment's factors need.
std::string ColumnCountMismatchText(int factorCount);

// The text of the series frame's help label: four paragraphs, one empty line between them.
std::string SeriesHelpText();
// The same for the page, whose last paragraph says where the result goes instead of which program
// must let go of the file.
std::string WebSeriesHelpText();

// A headline, an empty line and the reason below it: how a failure's message reads.
std::string WithReason(std::string_view headline, std::string_view reason);

// Why a data file would not open or be created, as far as the messages word it apart: a file
// that another program (or this one) holds open, a file that is not a data file of ours (or is
// damaged), and any other failure.
enum class OpenRefusal { Locked, NotDataFile, Other };
// The message for a file that would not open or be created, with the library's reason.
std::string OpenFailureText(OpenRefusal why, std::string_view reason);
// A failed write of a logged measurement, with the library's reason.
std::string SaveFailureText(std::string_view reason);
// A failed finish (the blank last case deleted, the file closed), with the library's reason.
std::string CloseFailureText(std::string_view reason);

// Why a system call failed, from its errno value, in a few words: "nincs hozzá jogosultság".
std::string SystemErrorText(int error);

// A refused definition's reason as a box titled kBadDefinitionTitle shows it. The engine words it
// "Hibás kísérletleírás: …" for the command line; under that title the reason stands alone, as a
// sentence of its own.
std::string BadDefinitionReason(std::string_view refusal);

}  // namespace meresszim::text
