// The .csv format as a data file: the text of datafile/csv/text.h, logged by appending rows.

#include "datafile/csv/file.h"

#include "datafile/csv/text.h"
#include "datafile/file_io.h"
#include "datafile/file_ops.h"
#include "datafile/format.h"

namespace meresszim::datafile {
namespace {

// Text beyond this is more than the cells one open file may hold could need.
constexpr std::uint64_t kMaxTextLength = std::uint64_t{1} << 31;

// The source of a .csv file's origin; a file that was not read as .csv gets the dialect of new
// files.
const CsvSource& SourceOf(const Origin& origin) {
  if (const auto* source = origin.Own<CsvSource>()) return *source;
  static const CsvSource fallback(CsvDialect{});
  return fallback;
}

// A file of `cases` cases in `length` bytes behind which rows can be appended.
DiskState Appending(std::int32_t cases, std::uint64_t length);

// Logging appends the rows of the new cases behind the file's last line.
class CsvAppender final : public Appender {
 public:
  Outcome<DiskState> AppendCases(int fd, const Table& table, const Origin& origin,
                                 const DiskState& disk, bool closing) const override {
    const std::int32_t last = closing ? table.cases() : table.LastFilledCase(disk.stored);
    Outcome<std::string> appended =
        CsvAppendedRows(table, origin, SourceOf(origin), disk.stored + 1, last);
    if (!appended.ok()) return appended.failure();
    const std::string& rows = appended.value();
    if (rows.empty()) return disk;
    MaybeFailure failed = WriteExactly(fd, rows, disk.length);
    if (!failed) failed = SyncData(fd);
    if (failed) {
      // Leave no partial row behind; if even this fails, the next write replaces the file.
      Io().Truncate(fd, static_cast<off_t>(disk.length));
      return *failed;
    }
    return Appending(last, disk.length + rows.size());
  }

  bool WritesAtClose(const Table& table, const DiskState& disk) const override {
    return disk.stored < table.cases();
  }
};

DiskState Appending(std::int32_t cases, std::uint64_t length) {
  static const auto appender = std::make_shared<const CsvAppender>();
  return {cases, length, appender};
}

class CsvFileFormat final : public Format, public DialectChoice {
 public:
  Outcome<Loaded> Load(int fd, std::uint64_t length) const override {
    if (length > kMaxTextLength) return TooMuchData();
    std::string text(static_cast<std::size_t>(length), '\0');
    if (MaybeFailure failed = ReadExactly(fd, text.data(), text.size(), 0)) return *failed;
    Outcome<CsvContent> content = ParseCsv(std::move(text));
    if (!content.ok()) return content.failure();
    CsvContent& csv = content.value();
    const auto vars = static_cast<std::int32_t>(csv.names.size());
    // Rows of one variable or none are appended behind a line end; one must be there. Rows
    // without a value at the end stay there: the rows of new cases go before them.
    const bool appendable =
        (csv.source->dialect().finalLineEnd || vars >= 2) && csv.source->Trailer().empty();
    Origin origin(csv.source, vars, csv.cases);
    return Loaded{Table(std::move(csv.names), csv.cases, std::move(csv.cells)),
                  appendable ? Appending(csv.cases, length) : DiskState::Whole(csv.cases, length),
                  std::move(origin)};
  }

  Origin Fresh() const override {
    return Origin(std::make_shared<const CsvSource>(NewFileDialect()));
  }

  // A .csv file keeps its dialect and its fields; a file of another format that holds text has
  // its texts written as they read.
  Origin SavedFrom(const Origin& from) const override {
    if (from.Own<CsvSource>() != nullptr) return from;
    return InDialect(from, NewFileDialect());
  }

  const DialectChoice* Dialects() const override { return this; }

  // Fields are then written anew.
  Origin InDialect(const Origin& origin, const CsvDialect& dialect) const override {
    if (const auto* source = origin.Own<CsvSource>()) {
      return origin.WithSource(source->WrittenAs(dialect));
    }
    if (origin.source() == nullptr) return Origin(std::make_shared<const CsvSource>(dialect));
    return origin.WithSource(std::make_shared<const CsvSource>(dialect, origin.sharedSource()));
  }

  Outcome<DiskState> Encode(const Table& table, const Origin& origin, bool closing,
                            const FileSink& sink) const override {
    const std::int32_t last = closing ? table.cases() : table.LastFilledCase(0);
    const CsvSource& source = SourceOf(origin);
    Outcome<std::uint64_t> length = WriteCsvFile(table, origin, source, last, sink);
    if (!length.ok()) return length.failure();
    if (!source.Trailer().empty()) return DiskState::Whole(last, length.value());
    return Appending(last, length.value());
  }
};

}  // namespace

const Format& CsvFormat() {
  static const CsvFileFormat format;
  return format;
}

}  // namespace meresszim::datafile
