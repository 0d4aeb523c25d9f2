#pragma once
// Bytes handed on piece by piece, in order, so that a large file or part is never held whole.

#include <functional>
#include <string_view>

#include "datafile/failure.h"

namespace meresszim::datafile {

// Takes the next piece; fails when it cannot keep it (a full disk, say).
using ByteSink = std::function<Status(std::string_view)>;
// Hands a whole content to the sink it is given, piece by piece.
using ByteWriter = std::function<Status(const ByteSink&)>;

}  // namespace meresszim::datafile
