/*
 * Helpers around Format::Encode: HandOn reports the disk state only after the sink has taken the
 * bytes, and EncodedBytes collects the pieces in a string, dropping that state.
 */
#include "datafile/format.h"

namespace meresszim::datafile {

Outcome<DiskState> HandOn(std::string_view bytes, const DiskState& disk, const FileSink& sink) {
  if (MaybeFailure failed = sink(bytes, 0)) return *failed;
  return disk;
}

Outcome<std::string> EncodedBytes(const Format& format, const Table& table, const Origin& origin,
                                  bool closing) {
  std::string bytes;
  Outcome<DiskState> written = format.Encode(table, origin, closing, IntoString(bytes));
  if (!written.ok()) return written.failure();
  return bytes;
}

}  // namespace meresszim::datafile
