#pragma once
// The directory of a compiled help file, checked before chmlib walks it: chmlib trusts its
// chunk count, follows its chain of listing chunks and descends its index chunks without a
// bound, so a damaged file could make it read far past the file or loop for ever.

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <optional>

namespace meresszim {

enum class ChmDirectoryFault {
  None,           // sound, or no directory at all (chmlib refuses such a file itself)
  TooManyChunks,  // more chunks claimed than the file could hold
  Damaged,        // a chunk number out of range, a chain that loops, an index that climbs
  Compression,    // compression data that chmlib would divide by zero with on opening the file
};

ChmDirectoryFault CheckChmDirectory(QFile& file);

// The objects that describe the compressed section.
inline constexpr char kChmControlData[] = "::DataSpace/Storage/MSCompressed/ControlData";
inline constexpr char kChmResetTable[] =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";

// The window of the compressed section's control data, when chmlib can decompress with it: a
// window of 2^15 to 2^21 bytes, an interval of whole half-windows, some blocks between resets.
std::optional<std::uint32_t> ChmCompressionWindow(const QByteArray& control);

// The little-endian number of width bytes at an offset of bytes that hold it.
std::uint64_t ChmLittleEndian(const QByteArray& bytes, qsizetype at, int width);

}  // namespace meresszim
