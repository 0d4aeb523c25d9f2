/*
 * Builds a compressed-help container in memory, front to back: file header, a zeroed section
 * header, directory header, one listing chunk, then the objects' bytes. ChmBytes writes offsets
 * computed from the constants, so each part it appends must have exactly the length its constant
 * gives. Chunk lists each object at the running total of the sizes before it, which holds because
 * ChmBytes then appends the contents by walking the same map in the same order. WriteChm puts the
 * finished bytes on disk.
 */
#include "tests/help/chm_writer.h"

#include <QFile>

namespace meresszim::testing {
namespace {

constexpr int kFileHeaderBytes = 0x60;
constexpr int kSectionHeaderBytes = 0x18;
constexpr int kDirectoryHeaderBytes = 0x54;
constexpr int kChunkBytes = 0x1000;
constexpr int kChunkHeaderBytes = 0x14;

// The directory's variable-length number: seven bits a byte, most significant first.
void PutEncodedInteger(QByteArray& bytes, std::uint64_t value) {
  QByteArray groups;
  // Runs at least once, so 0 still takes one byte. Groups come out lowest first and are prepended,
  // and just the first one made, which ends up last, lacks the 0x80 bit: 300 becomes 0x82 0x2C.
  do {
    groups.prepend(static_cast<char>((value & 0x7F) | (groups.isEmpty() ? 0 : 0x80)));
    value >>= 7;
  } while (value != 0);
  bytes.append(groups);
}

QByteArray Chunk(const ChmImage& image) {
  QByteArray entries;
  std::uint64_t offset = 0;
  for (const auto& [path, bytes] : image.objects) {
    QByteArray name = path.toUtf8();
    PutEncodedInteger(entries, static_cast<std::uint64_t>(name.size()));
    entries.append(name);
    auto section = image.sections.find(path);
    PutEncodedInteger(entries, section == image.sections.end() ? 0 : section->second);
    PutEncodedInteger(entries, offset);
    PutEncodedInteger(entries, static_cast<std::uint64_t>(bytes.size()));
    offset += static_cast<std::uint64_t>(bytes.size());
  }
  // One chunk has room for 4096 - 20 = 4076 bytes of entries; with more, the free space and the
  // padding below would turn negative.
  Q_ASSERT(entries.size() <= kChunkBytes - kChunkHeaderBytes);
  QByteArray chunk("PMGL");
  PutLittleEndian(chunk, kChunkBytes - kChunkHeaderBytes - entries.size(), 4);  // free space
  PutLittleEndian(chunk, 0, 4);
  PutLittleEndian(chunk, 0xFFFFFFFF, 4);  // no chunk before
  PutLittleEndian(chunk, 0xFFFFFFFF, 4);  // no chunk after
  chunk.append(entries);
  chunk.append(kChunkBytes - chunk.size(), '\0');
  return chunk;
}

QByteArray DirectoryHeader(std::uint32_t claimedChunks) {
  QByteArray header("ITSP");
  for (std::uint64_t field : {1, kDirectoryHeaderBytes, 10, kChunkBytes, 2, 1}) {
    PutLittleEndian(header, field, 4);
  }
  PutLittleEndian(header, 0xFFFFFFFF, 4);  // no index chunk: the listing chunk is the root
  PutLittleEndian(header, 0, 4);           // first listing chunk
  PutLittleEndian(header, 0, 4);           // last listing chunk
  PutLittleEndian(header, 0xFFFFFFFF, 4);
  PutLittleEndian(header, claimedChunks, 4);
  header.append(kDirectoryHeaderBytes - header.size(), '\0');
  return header;
}

}  // namespace

void PutLittleEndian(QByteArray& bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
}

QByteArray ChmBytes(const ChmImage& image) {
  const std::uint64_t directoryAt = kFileHeaderBytes + kSectionHeaderBytes;
  const std::uint64_t directoryBytes = kDirectoryHeaderBytes + kChunkBytes;
  QByteArray file("ITSF");
  for (std::uint64_t field : {3, kFileHeaderBytes, 1, 0, 0}) PutLittleEndian(file, field, 4);
  file.append(32, '\0');  // two identifiers chmlib does not check
  for (std::uint64_t field : {std::uint64_t{kFileHeaderBytes}, std::uint64_t{kSectionHeaderBytes},
                              directoryAt, directoryBytes, directoryAt + directoryBytes}) {
    PutLittleEndian(file, field, 8);
  }
  // Keeps the section header's place, so that the directory starts at directoryAt, 0x78.
  file.append(kSectionHeaderBytes, '\0');
  file.append(DirectoryHeader(image.claimedChunks == 0 ? 1 : image.claimedChunks));
  file.append(Chunk(image));
  for (const auto& [path, bytes] : image.objects) file.append(bytes);
  return file;
}

bool WriteChm(const QString& path, const ChmImage& image) {
  QFile file(path);
  QByteArray bytes = ChmBytes(image);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace meresszim::testing
