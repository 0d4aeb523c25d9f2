#pragma once
// The byte layout of a .sta file, shared by the reader and the writer; docs/data-file-format.md
// describes it for people. All integers are little-endian; cells are IEEE 754 binary64.
//
//   offset        size      field
//   0             8         magic
//   8             2         format version
//   10            2         number of variables v (0..32767)
//   12            4         CRC-32 of bytes 0..11 followed by the name area
//   16            28        commit slot 0
//   44            28        commit slot 1
//   72            10 * v    names, each NUL-padded in 10 bytes (at most 9 characters)
//   72 + 10 * v   8 * v * c the cases, case after case, each v cells in variable order
//
// A commit slot records how many cases the file has (c) and how many of them hold committed
// values (the first s); the bytes of cases s+1..c are present but read as blank. Of the two
// slots whose CRC holds, the one with the higher sequence number counts. Logging writes the new
// cases behind the committed ones, syncs, then writes the other slot and syncs: a crash at any
// point leaves one valid slot that describes whole cases.

#include <array>
#include <cstddef>
#include <cstdint>

#include "datafile/limits.h"

namespace meresszim::datafile::sta_format {

inline constexpr std::array<unsigned char, 8> kMagic = {'M', 'E', 'R', 'E', 'S', 'S', 'Z', 0x1A};
inline constexpr std::uint16_t kVersion = 1;

inline constexpr std::size_t kVersionOffset = 8;
inline constexpr std::size_t kVarCountOffset = 10;
inline constexpr std::size_t kHeaderCrcOffset = 12;
inline constexpr std::array<std::size_t, 2> kSlotOffsets = {16, 44};
inline constexpr std::size_t kNamesOffset = 72;

// Within a commit slot.
inline constexpr std::size_t kSlotSize = 28;
inline constexpr std::size_t kSlotSequence = 0;  // 8 bytes
inline constexpr std::size_t kSlotCases = 8;     // 4 bytes
inline constexpr std::size_t kSlotStored = 12;   // 4 bytes
inline constexpr std::size_t kSlotSum = 16;      // 8 bytes: see CellSum in datafile/sta/checksum.h
inline constexpr std::size_t kSlotCrc = 24;      // 4 bytes: CRC-32 of slot bytes 0..23

inline constexpr std::size_t kNameFieldSize = 10;
inline constexpr std::size_t kCellSize = 8;

// A blank cell is written as the bits of BlankCell() (datafile/table.h); a reader takes any NaN
// as blank.

}  // namespace meresszim::datafile::sta_format
