#pragma once
// The decimal separator of the user's locale for the command line, as the C library's locale
// names it, decided as the window decides it. Read once; the C library is never used to convert
// numbers.

namespace meresszim {

char CommandLineDecimalSeparator();

}  // namespace meresszim
