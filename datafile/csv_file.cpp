// The .csv format as a data file: the text of datafile/csv_text.h, logged by appending rows.

#include "datafile/csv_text.h"
#include "datafile/file_io.h"
#include "datafile/file_ops.h"
#include "datafile/format.h"

namespace meresszim::datafile {
namespace {

// Text beyond this is more than the cells one open file may hold could need.
constexpr std::uint64_t kMaxTextLength = std::uint64_t{1} << 31;

DiskState Written(std::int32_t cases, std::uint64_t length, bool appendable) {
  DiskState disk;
  disk.stored = cases;
  disk.cases = cases;
  disk.length = length;
  disk.appendable = appendable;
  return disk;
}

class CsvFileFormat final : public Format {
 public:
  Outcome<Loaded> Load(int fd, std::uint64_t length) const override {
    if (length > kMaxTextLength) return NotDataFile("túl sok adatot tartalmaz");
    std::string text(static_cast<std::size_t>(length), '\0');
    if (Status failed = ReadExactly(fd, text.data(), text.size(), 0)) return *failed;
    Outcome<CsvContent> content = ParseCsv(text);
    if (!content.ok()) return content.failure();
    CsvContent& csv = content.value();
    const bool appendable = csv.commaSeparated && csv.endsWithLineEnd;
    return Loaded{Table(std::move(csv.names), csv.cases, std::move(csv.cells)),
                  Written(csv.cases, length, appendable)};
  }

  Encoded Encode(const Table& table, bool closing) const override {
    const std::int32_t last = closing ? table.cases() : table.LastFilledCase(0);
    std::string text = CsvHeader(table) + CsvRows(table, 1, last);
    const std::uint64_t length = text.size();
    return {std::move(text), Written(last, length, true)};
  }

  Outcome<DiskState> AppendCases(int fd, const Table& table, const DiskState& disk,
                                 bool closing) const override {
    const std::int32_t last = closing ? table.cases() : table.LastFilledCase(disk.stored);
    const std::string rows = CsvRows(table, disk.stored + 1, last);
    if (rows.empty()) return disk;
    Status failed = WriteExactly(fd, rows, disk.length);
    if (!failed) failed = SyncData(fd);
    if (failed) {
      // Leave no partial row behind; if even this fails, the next write replaces the file.
      Io().Truncate(fd, static_cast<off_t>(disk.length));
      return *failed;
    }
    return Written(last, disk.length + rows.size(), true);
  }

  bool WritesAtClose(const Table& table, const DiskState& disk) const override {
    return disk.stored < table.cases();
  }
};

}  // namespace

const Format& CsvFormat() {
  static const CsvFileFormat format;
  return format;
}

}  // namespace meresszim::datafile
