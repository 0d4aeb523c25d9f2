#pragma once
// The zip package of a workbook, read from memory: reading its parts with bounded sizes, and
// writing it again, into memory or a file, with one part replaced and every other part copied as
// it was compressed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/byte_sink.h"
#include "datafile/failure.h"

namespace meresszim::datafile {

// More parts than any workbook of a table has; a package with more is refused before it is read.
inline constexpr std::uint64_t kMaxZipEntries = 10000;
// A package or one of its parts beyond this is refused: far more than a table of cells the
// library may hold needs, and it bounds what a zip bomb can make the reader inflate.
inline constexpr std::uint64_t kMaxPackageSize = std::uint64_t{256} << 20;

// A part's content as it is inflated, piece by piece, so that a large part is never held whole.
// The package it came from must outlive it and open no other part meanwhile.
class PartStream {
 public:
  PartStream(PartStream&&) noexcept;
  ~PartStream();

  // The next piece, valid until the next call; empty once the whole part is read and its
  // checksum has matched. Fails on damage, or once more than the limit has come out.
  Outcome<std::string_view> Next();

 private:
  friend class ZipPackage;
  PartStream(void* file, std::uint64_t limit);

  void* file_;  // minizip's, with this part open in it; null once the part is closed
  std::uint64_t limit_;
  std::uint64_t read_ = 0;
  std::vector<char> chunk_;
};

class ZipPackage {
 public:
  // Reads the package's directory from `bytes`, which must outlive it.
  static Outcome<ZipPackage> Open(std::string_view bytes);
  ZipPackage(ZipPackage&&) noexcept;
  ~ZipPackage();

  // The uncompressed content of part `name` (found in any case), or nothing when there is none.
  // Fails when the part inflates to more than `limit` bytes, checked while it is inflated.
  Outcome<std::optional<std::string>> Read(std::string_view name, std::uint64_t limit) const;
  // The same, read piece by piece.
  Outcome<std::optional<PartStream>> OpenPart(std::string_view name, std::uint64_t limit) const;
  // The names of the parts, in the order of the package's directory.
  Outcome<std::vector<std::string>> PartNames() const;

 private:
  struct Handle;
  explicit ZipPackage(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// Whether two part names are the same, as a package compares them: in any case.
bool SamePartName(std::string_view a, std::string_view b);

// A change to one part of a package: its new content, or nothing when the part goes.
struct PartEdit {
  std::string name;
  std::optional<std::string> content;
};

// A part whose content is made while it is compressed, never held whole.
struct StreamedPart {
  std::string name;
  ByteWriter write;
};

// The package `bytes` with the parts that `edits` name (in any case) replaced (compressed anew)
// or left out; every other part is copied with its compressed bytes as they stand. Fails unless
// every entry up to the end of the package's directory was copied.
Outcome<std::string> RepackZip(std::string_view bytes, const std::vector<PartEdit>& edits);
// The same with the part `streamed` names made anew by it, written into `sink` as it is made;
// tells the package's length.
Outcome<std::uint64_t> RepackZip(std::string_view bytes, const std::vector<PartEdit>& edits,
                                 const StreamedPart& streamed, const FileSink& sink);
Outcome<std::string> RepackZip(std::string_view bytes, std::string_view name,
                               std::string_view content);

// A new package of `parts` (name, content), in that order, each compressed, with a fixed time
// stamp, so that the same parts always give the same bytes.
Outcome<std::string> PackZip(
    const std::vector<std::pair<std::string_view, std::string_view>>& parts);

}  // namespace meresszim::datafile
