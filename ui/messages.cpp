/*
 * Composes the longer window texts: the series help, and the failure messages that end with the
 * data file library's own reason. The failure functions take no argument and ask the library for
 * its last error when called, so call them directly after the operation that failed.
 */
#include "ui/messages.h"

#include <QStringList>

#include "datafile/sta.h"

namespace meresszim::text {
namespace {

// Two breaks leave one blank line between paragraphs.
const QString kParagraph = kLineBreak + kLineBreak;

QString WithLibraryReason(const QString& headline) {
  return headline + kParagraph + QString::fromStdString(StaLastError());
}

// The library's reason on a line of its own below a fixed text.
QString ReasonBelow(const QString& fixed) {
  return fixed + kLineBreak + QString::fromStdString(StaLastError());
}

}  // namespace

QString SeriesHelpText() {
  const QStringList paragraphs = {
      QStringLiteral(" A Statistica  Experimental Design programmal előre elkészített kísérleti "
                     "terv paraméterei alapján a program automatikusan elvégzi a kívánt "
                     "kísérletek szimulációját, és azok eredményét a fájlba írja vissza."),
      QStringLiteral("A faktorok értékeinek az értelmezési tartományon belül kell esniük. Ezt a "
                     "program ellenőrzi, és probléma esetén hibaüzenetben figyelmeztet."),
      QStringLiteral("Az eredmények egy új, EREDMENY nevű oszlopba kerülnek. "),
      QStringLiteral("FONTOS: A szimuláció idejére a Statistica programban be kell zárni az "
                     "adatfájlt, ellenkező esetben fájlkezelési hiba lép fel !"),
  };
  return paragraphs.join(kParagraph);
}

QString OpenFailureText() {
  const QString failed = QStringLiteral("A fájl megnyitása NEM sikerült !");
  // A locked file gets the general headline, a blank line, the advice to close it in Statistica
  // and then the reason on the next line. An unrecognised file gets a headline of its own with the
  // reason directly below. Other failures keep the general headline, with the reason after a blank
  // line.
  switch (StaLastFailure()) {
    case StaFailure::Locked:
      return ReasonBelow(failed + kParagraph +
                         QStringLiteral("Zárja be az adatfájlt a Statistica programban."));
    case StaFailure::NotDataFile:
      return ReasonBelow(
          QStringLiteral("A fájl nem nyitható meg: ismeretlen formátumú vagy sérült adatfájl."));
    default:
      return WithLibraryReason(failed);
  }
}

QString SaveFailureText() {
  return WithLibraryReason(QStringLiteral("Az eredmény mentése NEM sikerült!"));
}

QString CloseFailureText() {
  return WithLibraryReason(QStringLiteral("A fájl bezárása NEM sikerült!"));
}

}  // namespace meresszim::text
