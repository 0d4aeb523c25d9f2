/*
 * Computes the two checks: a CRC-32 driven by a table built at compile time, and one pass over
 * cells that sums their bits and looks for infinities.
 */
#include "datafile/sta/checksum.h"

#include <array>
#include <bit>

namespace meresszim::datafile {
namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr std::uint64_t kExponentMask = 0x7FF0'0000'0000'0000;
constexpr std::uint64_t kMagnitudeMask = 0x7FFF'FFFF'FFFF'FFFF;

}  // namespace

std::uint32_t Crc32(std::span<const unsigned char> bytes, std::uint32_t crc) {
  // Undoes the closing inversion of the call before, so that Crc32(b, Crc32(a)) equals the CRC of
  // a followed by b.
  crc = ~crc;
  for (unsigned char byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

CellScan ScanCells(std::span<const double> cells) {
  std::uint64_t sum = 0;
  std::uint64_t infinities = 0;
  for (double cell : cells) {
    const auto bits = std::bit_cast<std::uint64_t>(cell);
    sum += bits;
    // The mask drops the sign, so both infinities match; a NaN has mantissa bits set and does not.
    infinities += (bits & kMagnitudeMask) == kExponentMask;
  }
  return {sum, infinities != 0};
}

}  // namespace meresszim::datafile
