#pragma once
// The checks that tell a damaged .sta file from a whole one.

#include <cstddef>
#include <cstdint>
#include <span>

namespace meresszim::datafile {

// CRC-32 (the polynomial of zip and PNG). Pass the result of one call as `crc` of the next to
// check bytes that lie apart.
std::uint32_t Crc32(std::span<const unsigned char> bytes, std::uint32_t crc = 0);

struct CellScan {
  // The wrap-around sum of the cells' bit patterns read as unsigned 64-bit integers: any change
  // of one byte changes it, and cases appended later only add to it.
  std::uint64_t sum = 0;
  // Whether a cell holds an infinity, which neither format stores.
  bool hasInfinity = false;
};
CellScan ScanCells(std::span<const double> cells);

}  // namespace meresszim::datafile
