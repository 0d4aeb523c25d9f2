/*
 * Builds a file in the caller's string, which must outlive the sink.
 */
#include "datafile/byte_sink.h"

namespace meresszim::datafile {

FileSink IntoString(std::string& bytes) {
  return [&bytes](std::string_view piece, std::uint64_t at) -> MaybeFailure {
    const auto end = static_cast<std::size_t>(at) + piece.size();
    // Rewriting byte 4 of 100 must not shorten the string.
    if (bytes.size() < end) bytes.resize(end);
    bytes.replace(static_cast<std::size_t>(at), piece.size(), piece);
    return std::nullopt;
  };
}

}  // namespace meresszim::datafile
