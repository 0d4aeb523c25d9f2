#pragma once
// The data-file library: twelve operations on STATISTICA-style data files behind handles, with
// the argument orders and integer widths the program was written against. The format follows
// the extension, in any case: .sta, .csv, .xlsx, .sav or .dta (datafile/file_formats.h).
//
// Contract: a handle of 0 means that opening or creating failed; StaLastError() then tells why.
// Every other operation returns 0 on success and a non-zero status when it failed, with
// StaLastError() set; a failed write is never silent. Variables and cases count from 1.
// A blank cell reads as a value for which StaIsMissing() is true.
//
// Threads: handles belong to one thread. Open, use and close the data files of a process on one
// thread: looking a handle up reads the handle table without its lock, so that reading a cell
// stays cheap, and a close on another thread may free what the lookup reads.
//
// Locking: an open file is locked (flock on the open file) until StaCloseFile; a second
// StaOpenFile or StaCreateFile of it, from this process or another, fails with
// StaFailure::Locked. The lock stays with the file when a write replaces it: the new file is
// locked before it takes the old one's place, and an opener that reaches the old one finds it
// replaced and opens the new one, which it then finds locked.
//
// When changes reach the disk: the file is held in memory while open. StaAddCases and
// StaCloseFile write every change made so far and sync it before they return; the other
// operations change memory only.
// - Filling the blank last case and adding a case behind it (logging a measurement) is written
//   in place in a format that logs in place (StaLogging::InPlace: .sta, .csv): the cost does not
//   grow with the file, and a crash leaves the cases logged so far. The other formats (.xlsx,
//   .sav, .dta) write it as a new whole file, as below.
// - Any other change (names, a variable added, a stored case changed or deleted) is written as a
//   new whole file in the same folder that takes the old one's place with an atomic rename: a
//   crash at any moment leaves the old file or the new one, never a mixture.
// A failed write returns StaFailure::Io and leaves the file as the last successful write left it;
// StaAddCases has then added the case in memory, and StaCloseFile has let the handle go.
//
// Formats: datafile/file_formats.h lists them, with what each holds and how it logs. A path whose
// extension is none of them is our binary .sta format (docs/data-file-format.md).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/failure_kind.h"

namespace meresszim {

using StaHandle = std::int32_t;
using StaStatus = std::int16_t;

StaHandle StaOpenFile(const char* path);
// A new file of nVars variables (named VAR1, VAR2, ...) and nCases blank cases, on disk when the
// call returns. An existing file at path is replaced whole once the new one is complete; a file
// that is open (locked) or read-only is not replaced. The caller asks the user first.
StaHandle StaCreateFile(std::int16_t nVars, std::int32_t nCases, const char* path);
StaStatus StaCloseFile(StaHandle file);
// Lets the handle go without writing: the changes that no call has written yet are dropped, and
// the file stays as the last successful write left it.
StaStatus StaCloseWithoutSaving(StaHandle file);
std::int16_t StaGetNVars(StaHandle file);
std::int32_t StaGetNCases(StaHandle file);
StaStatus StaAddVars(StaHandle file, std::int16_t afterVar, std::int16_t count);
StaStatus StaAddCases(StaHandle file, std::int32_t afterCase, std::int32_t count);
StaStatus StaDeleteCases(StaHandle file, std::int32_t firstCase, std::int32_t lastCase);
StaStatus StaGetData(StaHandle file, std::int16_t var, std::int32_t caseNo, double* value);
// A NaN (StaMissingValue()) makes the cell blank; an infinity is refused.
StaStatus StaSetData(StaHandle file, std::int16_t var, std::int32_t caseNo, double value);
// Writes the name with its NUL into a buffer of 10 bytes: at most 9 bytes of it, cut between
// characters (UTF-8), never inside one.
StaStatus StaGetVarName(StaHandle file, std::int16_t var, char* name);
// Names of up to 8 bytes (an accented letter takes two); a longer name is refused
// (StaFailure::BadArgument).
StaStatus StaSetVarName(StaHandle file, std::int16_t var, const char* name);

// How a new .csv file separates its fields and writes its decimals.
struct StaCsvDialect {
  char separator = ',';  // ',', ';' or '\t'
  char decimalMark = '.';
};
// The dialect of the .csv files made anew from now on (StaCreateFile, and StaSaveFileAs from
// another format); the program sets it from the user's number settings. Until then ',' and '.'.
void StaSetNewCsvDialect(StaCsvDialect dialect);
// The dialect of the user's number settings, as spreadsheets expect it: ';' with a decimal
// comma, otherwise ',' with a dot.
// Its decimal mark is also the one that a tab-separated file read without any takes for the
// numbers written into it.
StaCsvDialect StaSettingsCsvDialect(char decimalSeparator);

// Writes the open file's contents, with every change so far, as a new whole file at path, in
// the format of path's extension, as StaCreateFile writes a file (all or nothing; an existing
// file is replaced unless it is open or read-only). The open file and its handle stay as they
// are. A .csv file saved as a .csv keeps its dialect and the text of its fields unless `dialect`
// is given. A file with text cells is not saved in a format that cannot hold them
// (StaFailure::BadArgument, naming the first such cell; nothing is written).
StaStatus StaSaveFileAs(StaHandle file, const char* path,
                        std::optional<StaCsvDialect> dialect = std::nullopt);

// Makes `bytes` the whole content of the file at path, all or nothing, the way a whole data file
// is written: an existing file keeps its content until the complete new one takes its place. For
// the program's other files (the key of a variant, ...), which are no data files.
StaStatus StaWriteWholeFile(const char* path, std::string_view bytes);

// The whole name of a variable, however long (StaGetVarName gives at most 9 bytes of it), or
// nothing for a bad argument.
std::optional<std::string> StaGetFullVarName(StaHandle file, std::int16_t var);

// The text of a cell that holds text rather than a number (a file of a format that holds text
// cells may have such cells; the operations above read them as blank), or nothing for any other
// cell or a bad argument.
std::optional<std::string> StaGetText(StaHandle file, std::int16_t var, std::int32_t caseNo);

// What kind of failure the last failing operation of this thread met (datafile/failure_kind.h).
StaFailure StaLastFailure();
// Why the last failing operation of this thread failed, as a text the window can show.
std::string StaLastError();

bool StaIsMissing(double value);
// The value a blank cell reads as.
double StaMissingValue();

}  // namespace meresszim
