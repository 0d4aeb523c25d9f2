/*
 * Settles the decimal mark from the user's locale and derives the .csv dialect from it.
 */
#include "app/cli_locale.h"

#include <clocale>

#include "datafile/sta.h"
#include "model/number_text.h"

namespace meresszim {

char CommandLineDecimalSeparator() {
  static const char separator = [] {
    // A C program starts in the "C" locale, so without this call localeconv would not give the
    // user's mark.
    std::setlocale(LC_ALL, "");
    const char* point = std::localeconv()->decimal_point;
    return DecimalSeparatorFor(point != nullptr ? point : "");
  }();
  return separator;
}

StaCsvDialect CommandLineCsvDialect() {
  return StaSettingsCsvDialect(CommandLineDecimalSeparator());
}

void UseNumberSettingsForCsv() { StaSetNewCsvDialect(CommandLineCsvDialect()); }

}  // namespace meresszim
