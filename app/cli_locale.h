#pragma once
// The decimal separator of the user's locale for the command line, as the C library's locale
// names it, decided as the window decides it. Read once; the C library is never used to convert
// numbers.

#include "datafile/sta.h"

namespace meresszim {

char CommandLineDecimalSeparator();

// The dialect of the .csv files the command line makes anew: that of the number settings.
StaCsvDialect CommandLineCsvDialect();

// Makes the .csv files read and made from now on follow that separator: new files in its
// dialect, and the numbers written into a tab-separated file without decimals with its mark.
void UseNumberSettingsForCsv();

}  // namespace meresszim
