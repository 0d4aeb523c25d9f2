#pragma once
// The limits of every format: the integer widths of the library's interface, and what one open
// file may hold in memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace meresszim::datafile {

inline constexpr std::int32_t kMaxVars = std::numeric_limits<std::int16_t>::max();
inline constexpr std::int32_t kMaxCases = std::numeric_limits<std::int32_t>::max();
// What one open file may hold in memory (2 GiB of cells).
inline constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 28;
// The cells a table read from `bytes` bytes of a file may have: eight per byte is more than the
// cells of any honest file take, and below the floor any table is taken. A small file that claims
// a huge table, as a bomb might, is refused before the table is made.
inline constexpr std::uint64_t kCellsPerInputByte = 8;
inline constexpr std::uint64_t kCellsFloor = std::uint64_t{1} << 20;
inline constexpr std::uint64_t CellsBound(std::uint64_t bytes) {
  return std::min(kMaxCells,
                  std::max(kCellsFloor, kCellsPerInputByte * std::min(bytes, kMaxCells)));
}
// StaSetVarName takes names of up to 8 characters; a .sta file holds names of up to 9 (what the
// 10-byte buffer of StaGetVarName holds with its NUL) and refuses longer ones, which the other
// formats hold and StaGetVarName gives cut to 9.
inline constexpr std::size_t kMaxSetNameLength = 8;
inline constexpr std::size_t kMaxNameLength = 9;

}  // namespace meresszim::datafile
