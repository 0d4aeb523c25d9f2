#pragma once
// The long strings (strL) of a .dta file of format 117 or later, checked before the file is
// parsed: the parser hands each on as a C string, so one whose bytes do not end in a NUL would be
// read past its end.

#include <string>

namespace meresszim::datafile {

// False when a long string of the file does not end in a NUL. A file whose header or map does
// not have the published layout is left to the parser, which refuses it.
bool DtaLongStringsEndInNul(const std::string& bytes);

}  // namespace meresszim::datafile
