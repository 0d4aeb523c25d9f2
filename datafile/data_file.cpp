#include "datafile/data_file.h"

#include <bit>
#include <cerrno>
#include <new>

#include "datafile/file_formats.h"
#include "datafile/leftovers.h"
#include "datafile/limits.h"
#include "datafile/owner_file.h"

namespace meresszim::datafile {

bool Fits(std::int64_t vars, std::int64_t cases) {
  return vars <= kMaxVars && cases <= kMaxCases &&
         static_cast<std::uint64_t>(vars * cases) <= kMaxCells;
}

Failure TooLarge() {
  return BadArgument("Túl nagy lenne a fájl: legfeljebb 32767 változó és 268435456 cella lehet.");
}

DataFile::DataFile(std::string path, const Format& format, UniqueFd fd, std::optional<mode_t> mode,
                   bool readOnly, Table table, DiskState disk, Origin origin)
    : path_(std::move(path)),
      format_(format),
      fd_(std::move(fd)),
      mode_(mode),
      readOnly_(readOnly),
      table_(std::move(table)),
      disk_(std::move(disk)),
      origin_(std::move(origin)) {}

Outcome<DataFile> DataFile::Open(const std::string& path) {
  try {
    return Load(path);
  } catch (const std::bad_alloc&) {
    return NoRoomInMemory();
  }
}

Outcome<DataFile> DataFile::Load(const std::string& path) {
  const Format& format = FormatFor(path);
  Outcome<LockedFile> file = OpenLocked(path);
  if (!file.ok()) return file.failure();
  LockedFile& locked = file.value();
  RemoveLeftovers(path);
  Outcome<Loaded> loaded = format.Load(locked.fd.get(), locked.length);
  if (!loaded.ok()) return loaded.failure();
  Loaded& read = loaded.value();
  return DataFile(path, format, std::move(locked.fd), locked.mode, locked.readOnly,
                  std::move(read.table), read.disk, std::move(read.origin));
}

namespace {

// The refusal to save a text cell into a format that cannot hold it.
Failure TextCellLost(const DataFile& file, std::pair<std::int32_t, std::int32_t> cell) {
  const auto [var, caseNo] = cell;
  return BadArgument("A fájl " + std::to_string(caseNo) + ". esetének " + std::to_string(var) +
                     ". változójában („" + file.table().Name(var) + "”) szöveg áll: „" +
                     file.Text(var, caseNo).value_or("") +
                     "”. Ezt a .sta fájl nem tudja tárolni, ezért a fájl nem készült el.");
}

// A name that a new file is not made under (StaNewFileRefusal).
MaybeFailure RefusedName(const std::string& path) {
  if (std::optional<std::string> refusal = StaNewFileRefusal(path)) return BadArgument(*refusal);
  return std::nullopt;
}

// A whole new file at path, in place.
struct NewFile {
  UniqueFd fd;
  std::optional<mode_t> mode;  // of the file it replaced
  DiskState disk;
};

// A whole file in place, and what the disk holds then.
struct Written {
  Replacement replaced;
  DiskState disk;
};

// Writes the file for `table` in `format` as the content of path (ReplaceFile), its bytes handed
// on as they are made.
Outcome<Written> WriteWhole(const std::string& path, const Format& format, const Table& table,
                            const Origin& origin, bool closing, std::optional<mode_t> mode,
                            bool mustBeNew) {
  DiskState disk;
  Outcome<Replacement> replaced = ReplaceFile(
      path,
      [&](const FileSink& sink) -> MaybeFailure {
        Outcome<DiskState> encoded = format.Encode(table, origin, closing, sink);
        if (!encoded.ok()) return encoded.failure();
        disk = encoded.value();
        return std::nullopt;
      },
      mode, mustBeNew);
  if (!replaced.ok()) return replaced.failure();
  return Written{std::move(replaced.value()), disk};
}

// Writes `table` as the whole content of path. A file already there is replaced once the new one
// is complete, unless it is open elsewhere (locked) or read-only.
Outcome<NewFile> WriteNewFile(const std::string& path, const Table& table, const Origin& origin,
                              bool closing) {
  // Held until the new file is in place, so that nobody opens the old one meanwhile.
  Outcome<LockedFile> existing = OpenLocked(path, true);
  if (!existing.ok()) return existing.failure();
  if (existing.value().readOnly) return IoFailure("A fájl írása", EACCES);
  const bool replacing = static_cast<bool>(existing.value().fd);
  const std::optional<mode_t> mode =
      replacing ? std::optional<mode_t>(existing.value().mode) : std::nullopt;
  Outcome<Written> written =
      WriteWhole(path, FormatFor(path), table, origin, closing, mode, !replacing);
  if (!written.ok()) return written.failure();
  Replacement& replaced = written.value().replaced;
  if (replaced.folderSync) return *replaced.folderSync;
  return NewFile{std::move(replaced.fd), mode, written.value().disk};
}

}  // namespace

Outcome<DataFile> DataFile::Create(const std::string& path, std::int32_t vars, std::int32_t cases) {
  try {
    return Make(path, vars, cases);
  } catch (const std::bad_alloc&) {
    return NoRoomInMemory();
  }
}

Outcome<DataFile> DataFile::Make(const std::string& path, std::int32_t vars, std::int32_t cases) {
  if (MaybeFailure refused = RefusedName(path)) return *refused;
  Table table(vars, cases);
  const Format& format = FormatFor(path);
  Origin origin = format.Fresh();
  Outcome<NewFile> written = WriteNewFile(path, table, origin, false);
  if (!written.ok()) return written.failure();
  NewFile& file = written.value();
  return DataFile(path, format, std::move(file.fd), file.mode, false, std::move(table), file.disk,
                  std::move(origin));
}

MaybeFailure DataFile::SaveAs(const std::string& path,
                              const std::optional<CsvDialect>& dialect) const {
  if (MaybeFailure refused = RefusedName(path)) return refused;
  const Format& format = FormatFor(path);
  if (!StaFileFormatFor(path).holdsText) {
    if (const auto cell = origin_.FirstTextCell()) return TextCellLost(*this, *cell);
  }
  Origin origin = format.SavedFrom(origin_);
  if (dialect && format.Dialects()) origin = format.Dialects()->InDialect(origin, *dialect);
  Outcome<NewFile> written = WriteNewFile(path, table_, origin, true);
  if (!written.ok()) return written.failure();
  return std::nullopt;
}

void DataFile::SetCell(std::int32_t var, std::int32_t caseNo, double value) {
  const double old = table_.Get(var, caseNo);
  if (std::bit_cast<std::uint64_t>(old) == std::bit_cast<std::uint64_t>(value)) return;
  table_.Set(var, caseNo, value);
  origin_.NoteCell(var, caseNo);
  Note(Unstored(caseNo) ? Pending::Cases : Pending::Whole);
}

void DataFile::SetName(std::int32_t var, std::string name) {
  if (table_.Name(var) == name) return;
  table_.SetName(var, std::move(name));
  origin_.NoteName(var);
  Note(Pending::Whole);
}

void DataFile::AddVars(std::int32_t after, std::int32_t count) {
  table_.AddVars(after, count);
  origin_.AddVars(after, count);
  Note(Pending::Whole);
}

void DataFile::AddCases(std::int32_t after, std::int32_t count) {
  table_.AddCases(after, count);
  origin_.AddCases(after, count);
  Note(Unstored(after + 1) ? Pending::Cases : Pending::Whole);
}

void DataFile::DeleteCases(std::int32_t first, std::int32_t last) {
  table_.DeleteCases(first, last);
  origin_.DeleteCases(first, last);
  Note(Unstored(first) ? Pending::Cases : Pending::Whole);
}

void DataFile::Note(Pending change) {
  if (change > pending_) pending_ = change;
}

MaybeFailure DataFile::Commit(bool closing) {
  const bool closingWrites =
      closing && disk_.appender && disk_.appender->WritesAtClose(table_, disk_);
  if (pending_ == Pending::None && !closingWrites) return std::nullopt;
  if (readOnly_) return IoFailure("A fájl írása", EACCES);
  // Our own lock keeps other openers of ours away; a spreadsheet that opened the file since
  // would write its older table over ours when the user saves there.
  if (MaybeFailure owned = RefuseIfOpenInSpreadsheet(path_)) return owned;
  if (pending_ == Pending::Whole || !disk_.appender) return Replace(closing);
  return Append(closing);
}

MaybeFailure DataFile::Replace(bool closing) {
  Outcome<Written> written = WriteWhole(path_, format_, table_, origin_, closing, mode_, false);
  if (!written.ok()) return written.failure();
  fd_ = std::move(written.value().replaced.fd);
  disk_ = written.value().disk;
  pending_ = Pending::None;
  return written.value().replaced.folderSync;
}

MaybeFailure DataFile::Append(bool closing) {
  Outcome<DiskState> appended =
      disk_.appender->AppendCases(fd_.get(), table_, origin_, disk_, closing);
  if (!appended.ok()) {
    // What lies behind the stored cases is unknown now: the next write replaces the file.
    pending_ = Pending::Whole;
    return appended.failure();
  }
  disk_ = appended.value();
  pending_ = Pending::None;
  return std::nullopt;
}

}  // namespace meresszim::datafile
