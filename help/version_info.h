#pragma once
// Version information of a file, read from its fixed version record: 13 little-endian 32-bit
// words starting with the signature 0xFEEF04BD, as program files carry it in their version
// resource.

#include <QString>
#include <cstdint>
#include <optional>

namespace meresszim {

struct VS_FIXEDFILEINFO {
  std::uint32_t dwSignature = 0;
  std::uint32_t dwStrucVersion = 0;
  std::uint32_t dwFileVersionMS = 0;
  std::uint32_t dwFileVersionLS = 0;
  std::uint32_t dwProductVersionMS = 0;
  std::uint32_t dwProductVersionLS = 0;
  std::uint32_t dwFileFlagsMask = 0;
  std::uint32_t dwFileFlags = 0;
  std::uint32_t dwFileOS = 0;
  std::uint32_t dwFileType = 0;
  std::uint32_t dwFileSubtype = 0;
  std::uint32_t dwFileDateMS = 0;
  std::uint32_t dwFileDateLS = 0;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr int kFixedFileInfoBytes = 52;

// The first fixed version record of a file (at a 4-byte boundary, whole); nothing when the
// file cannot be read or holds none.
std::optional<VS_FIXEDFILEINFO> ReadFixedFileInfo(const QString& path);

// The version text of a record: major.minor(2 digits).build(2).revision(2) when the build is
// above 0, else major.minor(2).revision(4); each part read as a signed 16-bit number.
QString VersionText(const VS_FIXEDFILEINFO& info);

// The version text of a file, empty when it has no fixed version record.
QString GetFileVersionText(const QString& path);

}  // namespace meresszim
