#pragma once
// The format of .csv and .txt files: delimited text in the dialect that a file is read in.

#include "datafile/format.h"

namespace meresszim::datafile {

const Format& CsvFormat();

}  // namespace meresszim::datafile
