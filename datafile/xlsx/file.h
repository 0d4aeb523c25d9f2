#pragma once
// The format of .xlsx workbooks: the first sheet's table; a rewrite keeps the rest of the package.

#include "datafile/format.h"

namespace meresszim::datafile {

const Format& XlsxFormat();

}  // namespace meresszim::datafile
