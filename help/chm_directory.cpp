#include "help/chm_directory.h"

#include <bit>
#include <optional>
#include <vector>

namespace meresszim {
namespace {

// The header at the start of the file names where the directory is; the directory's own header
// gives its chunk size and count, its first listing chunk and its index root.
constexpr qint64 kFileHeaderBytes = 0x60;
constexpr qint64 kDirectoryAt = 0x48;
constexpr qint64 kDirectoryBytesAt = 0x50;
constexpr qint64 kDataAt = 0x58;  // in headers of version 3
constexpr qint64 kDirectoryHeaderBytes = 0x54;
constexpr qint64 kChunkBytesAt = 0x10;
constexpr qint64 kIndexRootAt = 0x1C;
constexpr qint64 kFirstListingAt = 0x20;
constexpr qint64 kChunkCountAt = 0x2C;
constexpr std::uint64_t kListingHeaderBytes = 0x14;
constexpr qint64 kNextListingAt = 0x10;
constexpr qsizetype kIndexHeaderBytes = 8;
constexpr qint64 kFreeSpaceAt = 4;
constexpr std::uint64_t kControlLeast = 0x18;
constexpr std::uint64_t kControlMost = 0x100;  // chmlib refuses the file beyond
constexpr std::int64_t kNoChunk = -1;

struct Directory {
  std::uint64_t start = 0;  // the first chunk
  std::uint64_t chunkBytes = 0;
  std::uint64_t chunks = 0;
  std::int64_t indexRoot = kNoChunk;
  std::int64_t firstListing = kNoChunk;
  std::uint64_t dataStart = 0;  // the uncompressed section
};

std::int64_t ChunkNumber(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::int32_t>(ChmLittleEndian(bytes, at, 4));
}

// Nothing when the file has no directory header where its header says.
std::optional<Directory> ReadDirectory(QFile& file) {
  const QByteArray header = file.read(kFileHeaderBytes);
  if (header.size() < kDirectoryAt + 8 || !header.startsWith("ITSF")) return std::nullopt;
  const std::uint64_t at = ChmLittleEndian(header, kDirectoryAt, 8);
  if (at > static_cast<std::uint64_t>(file.size()) || !file.seek(static_cast<qint64>(at)))
    return std::nullopt;
  const QByteArray listing = file.read(kDirectoryHeaderBytes);
  if (listing.size() < kDirectoryHeaderBytes || !listing.startsWith("ITSP")) return std::nullopt;
  const std::uint64_t dataStart = ChmLittleEndian(header, 4, 4) >= 3 && header.size() >= kDataAt + 8
                                      ? ChmLittleEndian(header, kDataAt, 8)
                                      : at + ChmLittleEndian(header, kDirectoryBytesAt, 8);
  return Directory{at + kDirectoryHeaderBytes,
                   ChmLittleEndian(listing, kChunkBytesAt, 4),
                   ChmLittleEndian(listing, kChunkCountAt, 4),
                   ChunkNumber(listing, kIndexRootAt),
                   ChunkNumber(listing, kFirstListingAt),
                   dataStart};
}

QByteArray Chunk(QFile& file, const Directory& directory, std::uint64_t number) {
  if (!file.seek(static_cast<qint64>(directory.start + number * directory.chunkBytes))) return {};
  return file.read(static_cast<qint64>(directory.chunkBytes));
}

bool InRange(const Directory& directory, std::int64_t number) {
  return number >= 0 && static_cast<std::uint64_t>(number) < directory.chunks;
}

// Seven bits a byte, most significant first, wrapping as chmlib's reading wraps; nothing when
// the bytes end first.
std::optional<std::uint64_t> EncodedInteger(const QByteArray& bytes, qsizetype& at, qsizetype end) {
  std::uint64_t value = 0;
  while (at < end) {
    const auto byte = static_cast<std::uint8_t>(bytes[at++]);
    value = value << 7 | (byte & 0x7F);
    if (byte < 0x80) return value;
  }
  return std::nullopt;
}

// The help compilers write every index chunk after the chunks it names, so an index whose
// chunks all name earlier ones can be descended only a bounded number of times.
bool IndexNamesEarlierChunks(const QByteArray& chunk, std::uint64_t number) {
  const qsizetype end = chunk.size() - static_cast<qsizetype>(ChmLittleEndian(chunk, 4, 4));
  if (end < kIndexHeaderBytes) return false;
  for (qsizetype at = kIndexHeaderBytes; at < end;) {
    std::optional<std::uint64_t> nameBytes = EncodedInteger(chunk, at, end);
    if (!nameBytes || *nameBytes > static_cast<std::uint64_t>(end - at)) return false;
    at += static_cast<qsizetype>(*nameBytes);
    std::optional<std::uint64_t> named = EncodedInteger(chunk, at, end);
    if (!named || *named >= number) return false;
  }
  return true;
}

// The listing chunks, first to last, each once, all in range.
bool ListingChainEnds(QFile& file, const Directory& directory) {
  std::uint64_t visited = 0;
  for (std::int64_t number = directory.firstListing; number != kNoChunk;) {
    if (!InRange(directory, number) || ++visited > directory.chunks) return false;
    const QByteArray chunk = Chunk(file, directory, static_cast<std::uint64_t>(number));
    if (!chunk.startsWith("PMGL") || chunk.size() < static_cast<qsizetype>(kListingHeaderBytes))
      return false;
    number = ChunkNumber(chunk, kNextListingAt);
  }
  return true;
}

struct ListingEntry {
  QByteArray name;
  std::uint64_t section = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The entries of a listing chunk as chmlib reads them when it looks a name up: each starts
// before the chunk's free space, its name is compared up to its first NUL.
std::vector<ListingEntry> ListingEntries(const QByteArray& chunk) {
  std::vector<ListingEntry> entries;
  const auto freeSpace = static_cast<qsizetype>(ChmLittleEndian(chunk, kFreeSpaceAt, 4));
  const qsizetype end = chunk.size() - freeSpace;
  for (auto at = static_cast<qsizetype>(kListingHeaderBytes); at < end;) {
    std::optional<std::uint64_t> nameBytes = EncodedInteger(chunk, at, chunk.size());
    if (!nameBytes || *nameBytes > static_cast<std::uint64_t>(chunk.size() - at)) break;
    ListingEntry entry;
    entry.name = chunk.mid(at, static_cast<qsizetype>(*nameBytes));
    entry.name.truncate(entry.name.indexOf('\0') < 0 ? entry.name.size()
                                                     : entry.name.indexOf('\0'));
    at += static_cast<qsizetype>(*nameBytes);
    std::optional<std::uint64_t> section = EncodedInteger(chunk, at, chunk.size());
    std::optional<std::uint64_t> offset = EncodedInteger(chunk, at, chunk.size());
    std::optional<std::uint64_t> length = EncodedInteger(chunk, at, chunk.size());
    if (!section || !offset || !length) break;
    entry.section = *section;
    entry.offset = *offset;
    entry.length = *length;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The compression's control data, whole in the file and usable.
bool ControlEntrySound(QFile& file, const Directory& directory, const ListingEntry& entry) {
  if (entry.section != 0 || entry.length < kControlLeast || entry.length > kControlMost ||
      entry.offset > static_cast<std::uint64_t>(file.size()) ||
      directory.dataStart > static_cast<std::uint64_t>(file.size()) - entry.offset ||
      !file.seek(static_cast<qint64>(directory.dataStart + entry.offset)))
    return false;
  const QByteArray control = file.read(static_cast<qint64>(entry.length));
  return control.size() == static_cast<qsizetype>(entry.length) &&
         ChmCompressionWindow(control).has_value();
}

// chmlib reads the compression's reset table and control data on opening a file, through its
// decompressor (not yet set up) when they are in neither section, and divides by the control
// data's window even when it finds that unusable. So every entry of either name in any listing
// chunk (the index may lead chmlib to any of them) is to be stored uncompressed, the control
// data usable.
bool CompressionEntrySound(QFile& file, const Directory& directory, const ListingEntry& entry) {
  if (entry.name.compare(kChmResetTable, Qt::CaseInsensitive) == 0) return entry.section == 0;
  if (entry.name.compare(kChmControlData, Qt::CaseInsensitive) == 0)
    return ControlEntrySound(file, directory, entry);
  return true;
}

bool CompressionEntriesSound(QFile& file, const Directory& directory) {
  for (std::uint64_t number = 0; number < directory.chunks; ++number) {
    const QByteArray chunk = Chunk(file, directory, number);
    if (!chunk.startsWith("PMGL") || chunk.size() < static_cast<qsizetype>(kListingHeaderBytes))
      continue;
    for (const ListingEntry& entry : ListingEntries(chunk)) {
      if (!CompressionEntrySound(file, directory, entry)) return false;
    }
  }
  return true;
}

bool IndexSound(QFile& file, const Directory& directory) {
  if (directory.indexRoot != kNoChunk && !InRange(directory, directory.indexRoot)) return false;
  for (std::uint64_t number = 0; number < directory.chunks; ++number) {
    const QByteArray chunk = Chunk(file, directory, number);
    if (chunk.startsWith("PMGI") && !IndexNamesEarlierChunks(chunk, number)) return false;
  }
  return true;
}

}  // namespace

std::uint64_t ChmLittleEndian(const QByteArray& bytes, qsizetype at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

ChmDirectoryFault CheckChmDirectory(QFile& file) {
  std::optional<Directory> directory = ReadDirectory(file);
  if (!directory) return ChmDirectoryFault::None;
  const std::uint64_t room = static_cast<std::uint64_t>(file.size()) - directory->start;
  if (directory->start > static_cast<std::uint64_t>(file.size()) ||
      directory->chunkBytes < kListingHeaderBytes || directory->chunkBytes > room ||
      directory->chunks > room / directory->chunkBytes)
    return ChmDirectoryFault::TooManyChunks;
  if (!ListingChainEnds(file, *directory) || !IndexSound(file, *directory))
    return ChmDirectoryFault::Damaged;
  if (!CompressionEntriesSound(file, *directory)) return ChmDirectoryFault::Compression;
  return ChmDirectoryFault::None;
}

std::optional<std::uint32_t> ChmCompressionWindow(const QByteArray& control) {
  if (control.size() < static_cast<qsizetype>(kControlLeast) || control.mid(4, 4) != "LZXC")
    return std::nullopt;
  auto interval = static_cast<std::uint32_t>(ChmLittleEndian(control, 0xC, 4));
  auto window = static_cast<std::uint32_t>(ChmLittleEndian(control, 0x10, 4));
  if (ChmLittleEndian(control, 8, 4) == 2) {  // counted in 32 KiB units
    interval *= 0x8000;
    window *= 0x8000;
  }
  const bool windowAllowed =
      std::has_single_bit(window) && window >= 1u << 15 && window <= 1u << 21;
  if (!windowAllowed || interval == 0 || interval % (window / 2) != 0) return std::nullopt;
  // Blocks between resets, reckoned as chmlib reckons them (32-bit, wrapping).
  const auto windowsPerReset = static_cast<std::uint32_t>(ChmLittleEndian(control, 0x14, 4));
  if (interval / (window / 2) * windowsPerReset == 0) return std::nullopt;
  return window;
}

}  // namespace meresszim
