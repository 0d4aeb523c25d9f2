#pragma once
// The zip package of a workbook, held in memory: reading its parts with bounded sizes, and
// writing it again with one part replaced and every other part copied as it was compressed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/failure.h"

namespace meresszim::datafile {

// More parts than any workbook of a table has; a package with more is refused before it is read.
inline constexpr std::uint64_t kMaxZipEntries = 10000;

class ZipPackage {
 public:
  // Reads the package's directory from `bytes`, which must outlive it.
  static Outcome<ZipPackage> Open(std::string_view bytes);
  ZipPackage(ZipPackage&&) noexcept;
  ~ZipPackage();

  // The uncompressed content of part `name` (found in any case), or nothing when there is none.
  // Fails when the part inflates to more than `limit` bytes, checked while it is inflated.
  Outcome<std::optional<std::string>> Read(std::string_view name, std::uint64_t limit) const;

 private:
  struct Handle;
  explicit ZipPackage(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// The package `bytes` with the content of part `name` replaced by `content` (compressed anew);
// every other part is copied with its compressed bytes as they stand.
Outcome<std::string> RepackZip(std::string_view bytes, std::string_view name,
                               std::string_view content);

}  // namespace meresszim::datafile
