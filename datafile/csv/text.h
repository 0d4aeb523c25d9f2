#pragma once
// The .csv text: a header row of variable names, then one row per case, in the dialect of
// datafile/csv_dialect.h.
//
// Reading: the dialect is found from the file itself (the separator from the header and the
// first rows; a header without one means a single variable); a file that two dialects would
// read into different tables is refused. A field that is empty or holds only blanks is blank; a
// field that is not a number is kept as text and reads as blank. Rows without a value behind the
// last case are no cases. Names are kept whole.
// Writing: a file read is written back in its own dialect, every field that was not changed with
// the text it was read with; changed and new fields in the file's dialect, numbers in their
// shortest exact form.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/byte_sink.h"
#include "datafile/csv_dialect.h"
#include "datafile/failure.h"
#include "datafile/origin.h"
#include "datafile/table.h"

namespace meresszim::datafile {

// What a .csv file held when it was read.
struct CsvRead {
  std::string bytes;   // the whole file
  CsvDialect dialect;  // found in it
  // Of the header and each case's row; then of the rows without a value behind the last case,
  // or bytes.size() when there are none.
  std::vector<std::uint32_t> rowStarts;
  std::vector<CellPlace> textCells;
};

// A .csv file as read, or only the dialect of one about to be written.
class CsvSource final : public OwnSource<CsvSource> {
 public:
  explicit CsvSource(CsvDialect dialect) : written_(dialect) {}
  // A file of another format about to be written in `dialect`: its text cells come from `texts`.
  CsvSource(CsvDialect dialect, std::shared_ptr<const Source> texts)
      : texts_(std::move(texts)), written_(dialect) {}
  explicit CsvSource(std::shared_ptr<const CsvRead> read)
      : read_(std::move(read)), written_(read_->dialect) {}
  // The same file, to be written in another dialect: its fields are then written anew.
  std::shared_ptr<const CsvSource> WrittenAs(CsvDialect dialect) const;

  const CsvDialect& dialect() const { return written_; }
  const std::vector<CellPlace>& TextCells() const override;
  std::string Text(CellPlace place) const override;

  // The length of the text read; 0 when nothing was read.
  std::size_t ReadLength() const { return read_ != nullptr ? read_->bytes.size() : 0; }
  // Whether rows read are written as they stand: the file is rewritten in its own dialect.
  bool CopiesRows() const { return read_ != nullptr && read_->dialect == written_; }
  // The separator the file was read with.
  char ReadSeparator() const { return read_->dialect.separator; }
  // Row 0 is the header, row k + 1 the case read as row k; without its line end.
  std::string_view RowText(std::int32_t row) const;
  // The line end that followed the row: "\r\n", "\n", or nothing after a last row without one.
  std::string_view LineEndOf(std::int32_t row) const;
  void Fields(std::int32_t row, std::vector<std::string_view>& fields) const;
  // The rows without a value behind the last case as read, line ends and all, when rows read are
  // written as they stand; else nothing.
  std::string_view Trailer() const;

 private:
  std::shared_ptr<const CsvRead> read_;
  std::shared_ptr<const Source> texts_;
  CsvDialect written_;
};

struct CsvContent {
  std::vector<std::string> names;
  std::int32_t cases = 0;
  Cells cells;  // case after case
  std::shared_ptr<const CsvSource> source;
};

// The rows after the header that decide between separators the header allows.
inline constexpr int kSampleRows = 50;

// The separator that splits the header at the start of `text` (after any byte-order mark) and
// the first rows into the same number of fields; kNoSeparator when the header is one field
// whatever splits it. Fails when two separators would read the text into different tables.
Outcome<char> DetectSeparator(std::string_view text);

// Fails with NotDataFile, naming the line at fault where there is one, for a row of the wrong
// length, a bad quote, an encoding that is neither UTF-8 nor Windows-1250, or a file that two
// dialects would read differently.
Outcome<CsvContent> ParseCsv(std::string text);

// Hands the whole file for `table`, cases 1..lastCase, in the dialect of `source`, to `sink` in
// pieces, and tells its length. A name the file's encoding cannot write fails before any byte is
// handed on; a text cell it cannot write fails too, and the pieces handed on are not a file.
Outcome<std::uint64_t> WriteCsvFile(const Table& table, const Origin& origin,
                                    const CsvSource& source, std::int32_t lastCase,
                                    const FileSink& sink);
// The rows of cases first..last (nothing when last < first) as they are appended to the file.
Outcome<std::string> CsvAppendedRows(const Table& table, const Origin& origin,
                                     const CsvSource& source, std::int32_t first,
                                     std::int32_t last);

}  // namespace meresszim::datafile
