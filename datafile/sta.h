#pragma once
// The data-file library: twelve operations on STATISTICA-style data files behind handles, with
// the argument orders and integer widths the program was written against. The format follows
// the extension: ".sta" (our binary format, docs/data-file-format.md) or ".csv".
//
// Contract: a handle of 0 means that opening or creating failed; StaLastError() then tells why.
// Every other operation returns 0 on success and a non-zero status when it failed, with
// StaLastError() set; a failed write is never silent. Variables and cases count from 1.
// A blank cell reads as a value for which StaIsMissing() is true.

#include <cstdint>
#include <string>

namespace meresszim {

using StaHandle = std::int32_t;
using StaStatus = std::int16_t;

StaHandle StaOpenFile(const char* path);
StaHandle StaCreateFile(std::int16_t nVars, std::int32_t nCases, const char* path);
StaStatus StaCloseFile(StaHandle file);
std::int16_t StaGetNVars(StaHandle file);
std::int32_t StaGetNCases(StaHandle file);
StaStatus StaAddVars(StaHandle file, std::int16_t afterVar, std::int16_t count);
StaStatus StaAddCases(StaHandle file, std::int32_t afterCase, std::int32_t count);
StaStatus StaDeleteCases(StaHandle file, std::int32_t firstCase, std::int32_t lastCase);
StaStatus StaGetData(StaHandle file, std::int16_t var, std::int32_t caseNo, double* value);
StaStatus StaSetData(StaHandle file, std::int16_t var, std::int32_t caseNo, double value);
// Writes the name with its NUL into a buffer of 10 bytes.
StaStatus StaGetVarName(StaHandle file, std::int16_t var, char* name);
StaStatus StaSetVarName(StaHandle file, std::int16_t var, const char* name);

// What kind of failure the last failing operation of this thread met: the window words a locked
// file, a file that is not a data file of ours, and a failed read or write differently.
enum class StaFailure { None, Locked, NotDataFile, Io, BadArgument };
StaFailure StaLastFailure();
// Why the last failing operation of this thread failed, as a text the window can show.
std::string StaLastError();

bool StaIsMissing(double value);
// The value a blank cell reads as.
double StaMissingValue();

}  // namespace meresszim
