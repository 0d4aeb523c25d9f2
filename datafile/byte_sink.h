#pragma once
// Bytes handed on piece by piece, so that a large file or part is never held whole.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "datafile/failure.h"

namespace meresszim::datafile {

// Takes the next piece; fails when it cannot keep it (a full disk, say).
using ByteSink = std::function<MaybeFailure(std::string_view)>;
// Hands a whole content to the sink it is given, piece by piece.
using ByteWriter = std::function<MaybeFailure(const ByteSink&)>;

// Takes a piece of a file to be at byte `at`. Pieces mostly follow one another; a format that
// learns a size only once what follows it is written (a zip's) goes back to write it in place.
using FileSink = std::function<MaybeFailure(std::string_view piece, std::uint64_t at)>;
// Hands a whole file to the sink it is given.
using FileWriter = std::function<MaybeFailure(const FileSink&)>;

// A sink that puts the file into `bytes`, for those who need it whole in memory.
FileSink IntoString(std::string& bytes);

}  // namespace meresszim::datafile
