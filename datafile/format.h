#pragma once
// The file formats behind one interface: reading a whole file and writing a whole file; the
// formats that can also write in place the cases added behind the stored ones (the logging of the
// result file) hand an Appender to the open file with its disk state.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "datafile/byte_sink.h"
#include "datafile/csv_dialect.h"
#include "datafile/failure.h"
#include "datafile/origin.h"
#include "datafile/table.h"

namespace meresszim::datafile {

class Appender;

// What the file on disk holds, as far as the open handle knows.
struct DiskState {
  std::int32_t stored = 0;   // cases 1..stored are on disk as they are in memory
  std::uint64_t length = 0;  // the file's length in bytes
  // Writes cases in place behind the stored ones; none when every change replaces the whole file.
  std::shared_ptr<const Appender> appender;

  // A file just read or written whole that holds `cases` cases in `length` bytes, and is
  // replaced whole for every change.
  static DiskState Whole(std::int32_t cases, std::uint64_t length) { return {cases, length, {}}; }
};

// The logging of a result file in the formats that can write in place the cases added behind the
// stored ones (.sta, .csv). One is made for each state of the disk, and keeps what its format
// needs to know of that state besides DiskState.
class Appender {
 public:
  virtual ~Appender() = default;
  // Writes in place, and syncs, the cases after disk.stored, `disk` being the state this appender
  // came with; valid when every change since `disk` was written lies in those cases. A crash in
  // the middle leaves the file as `disk` describes it (.sta) or with a partial last line (.csv).
  virtual Outcome<DiskState> AppendCases(int fd, const Table& table, const Origin& origin,
                                         const DiskState& disk, bool closing) const = 0;
  // Whether closing has to write although nothing changed since `disk`.
  virtual bool WritesAtClose(const Table&, const DiskState&) const { return false; }
};

// A format whose files are written in a dialect the user may choose.
class DialectChoice {
 public:
  virtual ~DialectChoice() = default;
  // `origin`, as SavedFrom gave it, to be written in `dialect`.
  virtual Origin InDialect(const Origin& origin, const CsvDialect& dialect) const = 0;
};

struct Loaded {
  Table table;
  DiskState disk;
  Origin origin;
};

class Format {
 public:
  virtual ~Format() = default;
  // Reads the file of `length` bytes behind fd. Sizes are checked against `length` before
  // anything is allocated.
  virtual Outcome<Loaded> Load(int fd, std::uint64_t length) const = 0;
  // What a new file of this format starts from.
  virtual Origin Fresh() const = 0;
  // What a whole file written from the contents of another file (`from`) keeps of it: all of it
  // unless the format says otherwise, so that its texts stay readable.
  virtual Origin SavedFrom(const Origin& from) const { return from; }
  // The choice of the dialect its files are written in, for a format that has one (.csv).
  virtual const DialectChoice* Dialects() const { return nullptr; }
  // Hands the whole file for `table` to `sink`, in pieces, and tells what the disk holds once
  // those bytes are the file. While the file stays open (`closing` false) a .csv file leaves out
  // its trailing blank cases, so that logging can append behind the filled ones. Fails, before
  // any byte is handed on, when the format cannot write a name; and when the sink fails.
  virtual Outcome<DiskState> Encode(const Table& table, const Origin& origin, bool closing,
                                    const FileSink& sink) const = 0;
};

// A format's Encode for a file it makes whole in memory: `bytes` go to the sink in one piece.
Outcome<DiskState> HandOn(std::string_view bytes, const DiskState& disk, const FileSink& sink);

// The whole file, held in memory: for the checks that compare it with what was read.
Outcome<std::string> EncodedBytes(const Format& format, const Table& table, const Origin& origin,
                                  bool closing);

}  // namespace meresszim::datafile
