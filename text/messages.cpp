/*
 * Assembles the longer messages from fixed Hungarian pieces and what the caller supplies,
 * returning each as a new string. A failure's text is a headline with the reason below it, set off
 * by an empty line through WithReason or directly beneath through ReasonBelow. SystemErrorText
 * words an errno value as a fragment without capital or full stop, and BadDefinitionReason does
 * the reverse, making a sentence out of what follows a prefix.
 */
#include "text/messages.h"

#include <array>
#include <cctype>
#include <cerrno>

namespace meresszim::text {
namespace {

// "\r\n\r\n": the first break ends the line, the second leaves one empty. This is a std::string
// set up at start-up, so a global's initialiser in another file must not call the functions that
// use it.
const std::string kParagraph = std::string(kLineBreak) + std::string(kLineBreak);

// The library's reason on a line of its own below a fixed text.
std::string ReasonBelow(std::string_view fixed, std::string_view reason) {
  return std::string(fixed) + std::string(kLineBreak) + std::string(reason);
}

// The series frame's help: three paragraphs every face shows, then the face's own last one.
std::string SeriesHelpWith(std::string_view last) {
  constexpr std::array<std::string_view, 3> paragraphs = {
      " A Statistica  Experimental Design programmal előre elkészített kísérleti terv "
      "paraméterei alapján a program automatikusan elvégzi a kívánt kísérletek szimulációját, "
      "és azok eredményét a fájlba írja vissza.",
      "A faktorok értékeinek az értelmezési tartományon belül kell esniük. Ezt a program "
      "ellenőrzi, és probléma esetén hibaüzenetben figyelmeztet.",
      "Az eredmények egy új, EREDMENY nevű oszlopba kerülnek. ",
  };
  std::string text(paragraphs.front());
  // Starts at 1 because text already holds paragraph 0. The separator goes in front of each later
  // paragraph, so none trails.
  for (std::size_t k = 1; k < paragraphs.size(); ++k)
    text += kParagraph + std::string(paragraphs[k]);
  return text + kParagraph + std::string(last);
}

constexpr std::string_view kCloseInStatistica =
    "FONTOS: A szimuláció idejére a Statistica programban be kell zárni az adatfájlt, "
    "ellenkező esetben fájlkezelési hiba lép fel !";

}  // namespace

std::string SeriesHelpText() { return SeriesHelpWith(kCloseInStatistica); }

std::string WebSeriesHelpText() {
  return SeriesHelpWith(
      "A kiegészített fájlt a program a kiválasztott fájl helyére írja vissza, ahol a böngésző "
      "ezt megengedi; máshol letöltésként kapja meg.");
}

// With 3 factors the added sentence reads "A kísérletnek 3 faktora van: jelöljön ki 3 egymás utáni
// oszlopot."
std::string ColumnCountMismatchText(int factorCount) {
  const std::string count = std::to_string(factorCount);
  return std::string(kColumnCountMismatch) + " A kísérletnek " + count +
         " faktora van: jelöljön ki " + count + " egymás utáni oszlopot.";
}

std::string WithReason(std::string_view headline, std::string_view reason) {
  return std::string(headline) + kParagraph + std::string(reason);
}

std::string OpenFailureText(OpenRefusal why, std::string_view reason) {
  constexpr std::string_view failed = "A fájl megnyitása NEM sikerült !";
  // Locked yields headline, empty line, advice, then the reason on the next line. Other falls out
  // of the switch and puts the reason where the advice would stand.
  switch (why) {
    case OpenRefusal::Locked:
      return ReasonBelow(WithReason(failed, "Zárja be az adatfájlt a Statistica programban."),
                         reason);
    case OpenRefusal::NotDataFile:
      return ReasonBelow("A fájl nem nyitható meg: ismeretlen formátumú vagy sérült adatfájl.",
                         reason);
    case OpenRefusal::Other:
      break;
  }
  return WithReason(failed, reason);
}

// The system's own texts follow the user's language settings; these are ours.
std::string SystemErrorText(int error) {
  // The case labels must differ on every platform built for, or the switch does not compile. A
  // value not listed keeps its number: 9999 gives "rendszerhiba (9999)".
  switch (error) {
    case ENOENT:
      return "a fájl vagy a mappája nem létezik";
    case EACCES:
    case EPERM:
      return "nincs hozzá jogosultság";
    case EROFS:
      return "a lemez csak olvasható";
    case ENOSPC:
    case EDQUOT:
      return "megtelt a lemez";
    case EIO:
      return "az adathordozó nem olvasható vagy nem írható";
    case EISDIR:
      return "ez egy mappa, nem fájl";
    case ENAMETOOLONG:
      return "túl hosszú a fájl neve";
    case EMFILE:
    case ENFILE:
      return "túl sok fájl van megnyitva";
    case ENOMEM:
      return "nincs elég memória";
    case EEXIST:
      return "közben egy másik fájl jött létre ugyanezen a néven";
    default:
      return "rendszerhiba (" + std::to_string(error) + ")";
  }
}

std::string SaveFailureText(std::string_view reason) { return WithReason(kSaveFailed, reason); }

std::string CloseFailureText(std::string_view reason) {
  return WithReason("A fájl bezárása NEM sikerült!", reason);
}

std::string BadDefinitionReason(std::string_view refusal) {
  const std::string prefix = std::string(kBadDefinitionTitle) + ": ";
  // A refusal without the prefix, or with nothing after it, comes back whole. Past this line at
  // least one character remains, which alone[0] below relies on.
  if (!refusal.starts_with(prefix) || refusal.size() == prefix.size()) return std::string(refusal);
  std::string alone(refusal.substr(prefix.size()));
  // The cast keeps a UTF-8 byte above 127 from reaching toupper as a negative number, which would
  // be undefined. Only one byte is changed: "faktor" becomes "Faktor", while in the C locale a
  // leading "é" stays as it is.
  alone[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(alone[0])));
  return alone;
}

}  // namespace meresszim::text
