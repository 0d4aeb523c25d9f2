// The library's interface: handles, argument checks and the last failure of each thread.

#include "datafile/sta.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "datafile/data_file.h"
#include "datafile/file_ops.h"
#include "datafile/handle_file.h"
#include "datafile/limits.h"
#include "datafile/text_encoding.h"

namespace meresszim {
namespace {

using datafile::BadArgument;
using datafile::DataFile;
using datafile::Failure;
using datafile::Fits;
using datafile::MaybeFailure;
using datafile::Outcome;
using datafile::TooLarge;

constexpr StaStatus kSuccess = 0;
// Also the base of the handle numbers: Register packs the opening count and the slot into one
// number with it, and SlotOf takes the slot out again, so both must go on using the same value.
constexpr std::int32_t kSlots = 256;

// The raw pointer in a slot owns its OpenFile from Register until Unregister moves it into a
// unique_ptr.
struct OpenFile {
  // The whole handle, for Find to compare: handles that differ by a multiple of kSlots share a
  // slot.
  StaHandle handle;
  DataFile file;
};

// A handle names a slot and the opening that filled it, so that a stale handle finds nothing.
// Opening and closing take the mutex; Find does not, which is safe because handles belong to one
// thread (datafile/sta.h).
std::array<std::atomic<OpenFile*>, kSlots> openFiles{};
std::mutex openFilesMutex;
// Read and changed only under openFilesMutex.
std::int32_t openings = 0;

// No success clears it, so it keeps telling of the last failure on this thread until the next one.
// A caller must look at the returned status first.
thread_local Failure lastFailure;

// The status is the number of the failure's kind, so a kind passed here must not have the value 0,
// which means success.
StaStatus Fail(Failure failure) {
  lastFailure = std::move(failure);
  return static_cast<StaStatus>(lastFailure.kind);
}

StaStatus Report(const MaybeFailure& status) { return status ? Fail(*status) : kSuccess; }

std::atomic<OpenFile*>& Slot(std::int32_t index) {
  return openFiles[static_cast<std::size_t>(index)];
}

// The slot a handle names; handles are positive.
std::atomic<OpenFile*>& SlotOf(StaHandle handle) { return Slot((handle - 1) % kSlots); }

// Zero and negative handles are turned away first, because (0 - 1) % 256 is -1, an index outside
// the table. Handle 259 leads to slot 258 % 256 = 2, and the file found there counts only if its
// own number is 259 as well.
inline DataFile* Find(StaHandle handle) {
  if (handle <= 0) return nullptr;
  // Pairs with the release store in Register, so that a pointer seen here leads to a fully built
  // OpenFile.
  OpenFile* open = SlotOf(handle).load(std::memory_order_acquire);
  return open != nullptr && open->handle == handle ? &open->file : nullptr;
}

Failure NoSuchFile() { return BadArgument("Ez az azonosító nem egy megnyitott adatfájlé."); }

Failure NoSuchVariable(std::int32_t var, std::int32_t vars) {
  return BadArgument("Nincs " + std::to_string(var) + ". változó a fájlban (a változók száma " +
                     std::to_string(vars) + ").");
}

Failure NoSuchCase(std::int32_t caseNo, std::int32_t cases) {
  return BadArgument("Nincs " + std::to_string(caseNo) + ". eset a fájlban (az esetek száma " +
                     std::to_string(cases) + ").");
}

Failure NoPath() { return BadArgument("Hiányzik a fájl neve."); }

Failure NoPointer() { return BadArgument("Hiányzik a név vagy az érték helye (üres mutató)."); }

Failure OutOfMemory() { return {StaFailure::Io, "Nincs elég memória az adatfájlhoz."}; }

// Runs an operation on the open file that the handle names; a lack of memory is a failure.
template <typename Operation>
StaStatus WithFile(StaHandle handle, Operation operation) {
  DataFile* file = Find(handle);
  if (file == nullptr) return Fail(NoSuchFile());
  try {
    // A refusal inside the operation has already gone through Fail, so its status is passed on as
    // it is.
    return operation(*file);
  } catch (const std::bad_alloc&) {
    return Fail(OutOfMemory());
  }
}

// OpenWith runs the opening before it calls this, so the mutex is not held during the work on the
// disk. The first free slot is taken.
StaHandle Register(Outcome<DataFile> opened) {
  if (!opened.ok()) {
    Fail(std::move(opened.failure()));
    return 0;
  }
  const std::lock_guard lock(openFilesMutex);
  for (std::int32_t slot = 0; slot < kSlots; ++slot) {
    if (Slot(slot).load() != nullptr) continue;
    // The limit keeps every handle positive and within 32 bits: 2147483647 / 256 is 8388607, so
    // the count stays at 8388606 or below and the largest handle is 8388606 * 256 + 255 + 1 =
    // 2147483392. The first file opened gets 1 * 256 + 0 + 1 = 257. A slot used again gives a
    // different number until the count has gone all the way round.
    openings = (openings + 1) % (std::numeric_limits<std::int32_t>::max() / kSlots);
    auto* open = new OpenFile{openings * kSlots + slot + 1, std::move(opened.value())};
    Slot(slot).store(open, std::memory_order_release);
    return open->handle;
  }
  // Reached when all 256 slots are taken; the file just opened is given up again when `opened` is
  // destroyed.
  Fail({StaFailure::Io, "Túl sok adatfájl van megnyitva."});
  return 0;
}

// Shared by opening and creating: whichever way it fails, the reason is stored through Fail and
// the result is 0, which Register never gives to an open file.
template <typename Opening>
StaHandle OpenWith(const char* path, Opening opening) {
  if (path == nullptr || *path == '\0') {
    Fail(NoPath());
    return 0;
  }
  try {
    return Register(opening(std::string(path)));
  } catch (const std::bad_alloc&) {
    Fail(datafile::NoRoomInMemory());
    return 0;
  }
}

// Checks the handle and empties the slot under one lock. A stale handle cannot empty a slot that a
// later file has taken, and closing a handle a second time gets nullptr.
std::unique_ptr<OpenFile> Unregister(StaHandle handle) {
  const std::lock_guard lock(openFilesMutex);
  if (Find(handle) == nullptr) return nullptr;
  return std::unique_ptr<OpenFile>(SlotOf(handle).exchange(nullptr));
}

// With 3 variables, 1 to 3 pass and 0 and 4 do not. StaAddVars makes its own check, because there
// 0 is a valid place to insert after.
bool ValidVar(const DataFile& file, std::int16_t var) {
  return var >= 1 && var <= file.table().vars();
}

bool ValidCase(const DataFile& file, std::int32_t caseNo) {
  return caseNo >= 1 && caseNo <= file.table().cases();
}

// Tells which check a read of a cell failed; kept off the path that every read takes.
[[gnu::cold, gnu::noinline]] StaStatus RefuseRead(const DataFile* open, std::int16_t var,
                                                  std::int32_t caseNo) {
  // Repeats the checks of StaGetData one at a time to find the one that failed, so it may be
  // called only after that combined test did. Once the handle, the variable and the case have
  // passed, only the null pointer is left.
  if (open == nullptr) return Fail(NoSuchFile());
  if (!ValidVar(*open, var)) return Fail(NoSuchVariable(var, open->table().vars()));
  if (!ValidCase(*open, caseNo)) return Fail(NoSuchCase(caseNo, open->table().cases()));
  return Fail(NoPointer());
}

}  // namespace

// Records no failure when it returns nullptr. The pointer is good only until the handle is closed,
// which destroys the DataFile.
DataFile* datafile::FileOfHandle(StaHandle handle) { return Find(handle); }

StaHandle StaOpenFile(const char* path) { return OpenWith(path, DataFile::Open); }

StaHandle StaCreateFile(std::int16_t nVars, std::int32_t nCases, const char* path) {
  // The counts are checked before the path, so a call with both wrong reports the counts. Zero
  // passes here; only negative numbers are refused.
  if (nVars < 0 || nCases < 0) {
    Fail(BadArgument("A változók és az esetek száma nem lehet negatív."));
    return 0;
  }
  if (!Fits(nVars, nCases)) {
    Fail(TooLarge());
    return 0;
  }
  // Capturing by reference is enough, because OpenWith calls the lambda before it returns.
  return OpenWith(path,
                  [&](const std::string& name) { return DataFile::Create(name, nVars, nCases); });
}

StaStatus StaCloseFile(StaHandle file) {
  // The handle is gone from here on, whether or not the commit succeeds. Unregister has released
  // the mutex by the time Commit writes, and `open` keeps the file alive until the status has been
  // made.
  std::unique_ptr<OpenFile> open = Unregister(file);
  if (open == nullptr) return Fail(NoSuchFile());
  try {
    return Report(open->file.Commit(true));
  } catch (const std::bad_alloc&) {
    return Fail(OutOfMemory());
  }
}

StaStatus StaCloseWithoutSaving(StaHandle file) {
  // The returned unique_ptr is a temporary, so the file is destroyed at the end of this condition,
  // without a call to Commit.
  if (Unregister(file) == nullptr) return Fail(NoSuchFile());
  return kSuccess;
}

// A table without variables also gives 0, so 0 by itself does not prove a failure.
std::int16_t StaGetNVars(StaHandle file) {
  const DataFile* open = Find(file);
  if (open == nullptr) {
    Fail(NoSuchFile());
    return 0;
  }
  return static_cast<std::int16_t>(open->table().vars());
}

std::int32_t StaGetNCases(StaHandle file) {
  const DataFile* open = Find(file);
  if (open == nullptr) {
    Fail(NoSuchFile());
    return 0;
  }
  return open->table().cases();
}

StaStatus StaAddVars(StaHandle file, std::int16_t afterVar, std::int16_t count) {
  return WithFile(file, [&](DataFile& open) {
    const std::int32_t vars = open.table().vars();
    // Both ends are allowed: 0 and the present number of variables.
    if (afterVar < 0 || afterVar > vars) return Fail(NoSuchVariable(afterVar, vars));
    if (count < 1) return Fail(BadArgument("Legalább egy változót kell hozzáadni."));
    if (!Fits(vars + count, open.table().cases())) return Fail(TooLarge());
    open.AddVars(afterVar, count);
    return kSuccess;
  });
}

StaStatus StaAddCases(StaHandle file, std::int32_t afterCase, std::int32_t count) {
  return WithFile(file, [&](DataFile& open) {
    const std::int32_t cases = open.table().cases();
    if (afterCase < 0 || afterCase > cases) return Fail(NoSuchCase(afterCase, cases));
    if (count < 1) return Fail(BadArgument("Legalább egy esetet kell hozzáadni."));
    // The sum is made in 64 bits: 10 cases and a count of 2147483647 give 2147483657, which would
    // overflow 32 bits before Fits could refuse it.
    if (!Fits(open.table().vars(), std::int64_t{cases} + count)) return Fail(TooLarge());
    open.AddCases(afterCase, count);
    // Unlike the other edits, this one commits at once. When the commit fails the cases are
    // already in the table, so repeating the call would add them a second time.
    return Report(open.Commit(false));
  });
}

StaStatus StaDeleteCases(StaHandle file, std::int32_t firstCase, std::int32_t lastCase) {
  return WithFile(file, [&](DataFile& open) {
    if (!ValidCase(open, firstCase)) return Fail(NoSuchCase(firstCase, open.table().cases()));
    if (!ValidCase(open, lastCase)) return Fail(NoSuchCase(lastCase, open.table().cases()));
    // Equal numbers pass and delete a single case.
    if (lastCase < firstCase) return Fail(BadArgument("Az utolsó eset az első előtt áll."));
    open.DeleteCases(firstCase, lastCase);
    return kSuccess;
  });
}

StaStatus StaGetData(StaHandle file, std::int16_t var, std::int32_t caseNo, double* value) {
  const DataFile* open = Find(file);
  // One combined test serves the normal read; sorting out the reason is left to RefuseRead. On a
  // failure *value is not touched.
  if (open != nullptr && value != nullptr && open->table().Holds(var, caseNo)) {
    *value = open->table().Get(var, caseNo);
    return kSuccess;
  }
  return RefuseRead(open, var, caseNo);
}

StaStatus StaSetData(StaHandle file, std::int16_t var, std::int32_t caseNo, double value) {
  return WithFile(file, [&](DataFile& open) {
    if (!ValidVar(open, var)) return Fail(NoSuchVariable(var, open.table().vars()));
    if (!ValidCase(open, caseNo)) return Fail(NoSuchCase(caseNo, open.table().cases()));
    if (std::isinf(value)) return Fail(BadArgument("Végtelen érték nem írható adatfájlba."));
    // NaNs come in many bit patterns; whichever one the caller passes, the cell gets the single
    // value used for blanks.
    open.SetCell(var, caseNo, std::isnan(value) ? StaMissingValue() : value);
    return kSuccess;
  });
}

StaStatus StaGetVarName(StaHandle file, std::int16_t var, char* name) {
  const DataFile* open = Find(file);
  if (open == nullptr) return Fail(NoSuchFile());
  if (!ValidVar(*open, var)) return Fail(NoSuchVariable(var, open->table().vars()));
  if (name == nullptr) return Fail(NoPointer());
  const std::string_view stored =
      datafile::Utf8Prefix(open->table().Name(var), datafile::kMaxNameLength);
  // copy returns the number of bytes written, which is also the place of the NUL: a name of 9
  // bytes fills 0 to 8 and the NUL goes to 9, the last byte of the caller's buffer.
  name[stored.copy(name, stored.size())] = '\0';
  return kSuccess;
}

StaStatus StaSetVarName(StaHandle file, std::int16_t var, const char* name) {
  return WithFile(file, [&](DataFile& open) {
    if (!ValidVar(open, var)) return Fail(NoSuchVariable(var, open.table().vars()));
    if (name == nullptr) return Fail(NoPointer());
    // strlen counts bytes, so in UTF-8 four accented letters (8 bytes) pass and five (10 bytes)
    // are refused.
    if (std::strlen(name) > datafile::kMaxSetNameLength) {
      return Fail(BadArgument("A változó neve legfeljebb 8 karakter lehet."));
    }
    open.SetName(var, name);
    return kSuccess;
  });
}

void StaSetNewCsvDialect(StaCsvDialect dialect) {
  datafile::SetNewFileDialect(dialect.separator, dialect.decimalMark);
}

StaCsvDialect StaSettingsCsvDialect(char decimalSeparator) {
  return decimalSeparator == ',' ? StaCsvDialect{';', ','} : StaCsvDialect{',', '.'};
}

StaStatus StaSaveFileAs(StaHandle file, const char* path, std::optional<StaCsvDialect> dialect) {
  return WithFile(file, [&](DataFile& open) {
    if (path == nullptr || *path == '\0') return Fail(NoPath());
    // Left empty when the caller gave no dialect, which SaveAs must be able to tell from a dialect
    // that happens to hold the default characters.
    std::optional<datafile::CsvDialect> written;
    if (dialect) {
      written.emplace();
      written->separator = dialect->separator;
      written->decimalMark = dialect->decimalMark;
    }
    return Report(open.SaveAs(path, written));
  });
}

StaStatus StaWriteWholeFile(const char* path, std::string_view bytes) {
  if (path == nullptr || *path == '\0') return Fail(NoPath());
  auto written = datafile::ReplaceFile(path, bytes, std::nullopt, false);
  return written.ok() ? kSuccess : Fail(written.failure());
}

std::optional<std::string> StaGetFullVarName(StaHandle file, std::int16_t var) {
  const DataFile* open = Find(file);
  // Returns nothing without calling Fail, so StaLastError still tells of some earlier failure.
  // StaGetText does the same.
  if (open == nullptr || !ValidVar(*open, var)) return std::nullopt;
  return open->table().Name(var);
}

std::optional<std::string> StaGetText(StaHandle file, std::int16_t var, std::int32_t caseNo) {
  const DataFile* open = Find(file);
  if (open == nullptr || !open->table().Holds(var, caseNo)) return std::nullopt;
  return open->Text(var, caseNo);
}

StaFailure StaLastFailure() { return lastFailure.kind; }

// Returns a copy, which a later failure on this thread does not change.
std::string StaLastError() { return lastFailure.message; }

// Accepts every NaN, not only the bit pattern of StaMissingValue().
bool StaIsMissing(double value) { return std::isnan(value); }

double StaMissingValue() { return datafile::BlankCell(); }

}  // namespace meresszim
