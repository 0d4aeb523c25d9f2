#pragma once
// The names a .sav or .dta file can hold: refused with a reason, never cut.

#include <optional>
#include <string>

#include "datafile/failure.h"
#include "datafile/stats/file.h"

namespace meresszim::datafile {

// A .sav file holds names of up to 64 bytes; a .dta file up to 32 characters.
inline constexpr std::size_t kSavNameBytes = 64;
inline constexpr std::size_t kDtaNameCharacters = 32;

// Why the writer of the format's `version` (0: its own) refuses `name`, as the file's bytes hold
// it, for a variable's name, or nothing when it takes it.
std::optional<std::string> RefusedName(StatsKind kind, long version, const std::string& name);
// The refusal of variable `var`'s name for `reason`.
Failure NameFailure(StatsKind kind, const Table& table, std::int32_t var,
                    const std::string& reason);
// Refuses the first name that is too long, empty, or borne by an earlier variable too; the
// characters are left to the writer, whose refusal RefusedName explains. Sizes are those of the
// names' UTF-8, which a name's bytes in Windows-1250 never exceed.
MaybeFailure CheckNames(StatsKind kind, const Table& table);

}  // namespace meresszim::datafile
