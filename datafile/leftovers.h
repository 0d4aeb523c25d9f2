#pragma once
// The temporary files that a whole-file write interrupted by a crash leaves beside a data file.

#include <string>

namespace meresszim::datafile {

// Removes the temporary files of whole-file writes of path (".NAME.PID.N.tmp" in its folder)
// whose process is gone; those of a process still running are kept. Quiet: a leftover that cannot
// be removed stays.
void RemoveLeftovers(const std::string& path);

}  // namespace meresszim::datafile
