#pragma once
// One open data file: its contents in memory, the lock on the file, and what the disk holds.
//
// Changes are made in memory. Commit writes them:
// - when every change since the last write lies in the cases behind the stored ones (filling the
//   blank last case of a result file, adding cases after it, deleting unstored cases), in place,
//   at a cost that does not grow with the file: the new cases are written and synced, then the
//   record that counts them (.sta) is written and synced;
// - otherwise (names, a variable added, a stored case changed or deleted) as a new whole file put
//   in place of the old one with an atomic rename, so that a crash leaves the old or the new file.

#include <sys/types.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "datafile/failure.h"
#include "datafile/file_ops.h"
#include "datafile/format.h"
#include "datafile/table.h"

namespace meresszim::datafile {

// Whether a file of this shape fits the handle API's integer widths and the memory limit.
bool Fits(std::int64_t vars, std::int64_t cases);
// The refusal of a change that would make a file too large to fit.
Failure TooLarge();

// The failure of `step`, a lack of memory on the way among them, for the engine's callers that
// change a DataFile, so that no exception leaves the library.
template <typename Step>
MaybeFailure GuardedAgainstMemory(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return NoRoomInMemory();
  }
}

class DataFile {
 public:
  // A lack of memory while the file is read or made is a failure too.
  static Outcome<DataFile> Open(const std::string& path);
  // A new file of `vars` variables and `cases` blank cases, written at once. An existing file at
  // path is replaced as a whole when the new one is in place; a file open elsewhere is not.
  static Outcome<DataFile> Create(const std::string& path, std::int32_t vars, std::int32_t cases);

  const Table& table() const { return table_; }
  const std::string& path() const { return path_; }
  // The text of a cell that holds text rather than a number (it reads as blank), or nothing.
  std::optional<std::string> Text(std::int32_t var, std::int32_t caseNo) const {
    return origin_.Text(var, caseNo);
  }

  // Arguments are in range: the caller checks them.
  void SetCell(std::int32_t var, std::int32_t caseNo, double value);
  void SetName(std::int32_t var, std::string name);
  void AddVars(std::int32_t after, std::int32_t count);
  void AddCases(std::int32_t after, std::int32_t count);
  void DeleteCases(std::int32_t first, std::int32_t last);

  // Writes the contents, with every change so far, as a whole new file at path in the format of
  // its name, all or nothing, as Create does; this file stays as it is. A .csv file saved as a
  // .csv keeps its dialect unless `dialect` is given; any other new .csv file takes `dialect` or
  // the dialect of new files. Fails, writing nothing, when the new format cannot hold a text cell.
  MaybeFailure SaveAs(const std::string& path, const std::optional<CsvDialect>& dialect) const;

  // Writes every change made so far; `closing` for the last write before the file is let go.
  // After a failure the file on disk is as the last successful write left it.
  MaybeFailure Commit(bool closing);

 private:
  enum class Pending { None, Cases, Whole };

  DataFile(std::string path, const Format& format, UniqueFd fd, std::optional<mode_t> mode,
           bool readOnly, Table table, DiskState disk, Origin origin);
  static Outcome<DataFile> Load(const std::string& path);
  static Outcome<DataFile> Make(const std::string& path, std::int32_t vars, std::int32_t cases);
  void Note(Pending change);
  bool Unstored(std::int32_t caseNo) const { return caseNo > disk_.stored; }
  MaybeFailure Replace(bool closing);
  MaybeFailure Append(bool closing);

  std::string path_;
  const Format& format_;
  UniqueFd fd_;
  std::optional<mode_t> mode_;  // of a file we did not create: kept when it is replaced
  bool readOnly_;
  Table table_;
  DiskState disk_;
  Origin origin_;
  Pending pending_ = Pending::None;
};

}  // namespace meresszim::datafile
