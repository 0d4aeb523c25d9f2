#pragma once
// The kinds of failure that the library tells apart: the window words a locked file, a file that
// is not a data file of ours, and a failed read or write differently.

namespace meresszim {

// TooLarge: a file that holds more than the program can keep in memory; not a damaged one.
enum class StaFailure { None, Locked, NotDataFile, Io, BadArgument, TooLarge };

}  // namespace meresszim
