#pragma once
// The format of .sta files, in the layout of datafile/sta/format.h.

#include "datafile/format.h"

namespace meresszim::datafile {

const Format& StaFormat();

}  // namespace meresszim::datafile
