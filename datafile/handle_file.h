#pragma once
// The data file behind a handle of sta.h, for the engine's own callers (series/, web/) that work
// on DataFile itself, with failures as values, while the window's code holds the handle.

#include "datafile/data_file.h"
#include "datafile/sta.h"

namespace meresszim::datafile {

// The open file that `handle` names, or null for a handle that names none. It stays the
// handle's: valid until the handle is closed, and used on the handle's thread only.
DataFile* FileOfHandle(StaHandle handle);

}  // namespace meresszim::datafile
