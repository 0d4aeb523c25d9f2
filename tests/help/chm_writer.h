#pragma once
// Writes a small compiled help file whose objects are stored uncompressed, in one directory
// chunk: enough for chmlib to open it and read every object. The tests build files with it that
// no help compiler writes (nesting too deep for the compiler, damaged directories).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

namespace meresszim::testing {

struct ChmImage {
  std::map<QString, QByteArray> objects;  // object path ("/a.htm") → bytes
  // The directory's chunk count as the header gives it; 0: the true count.
  std::uint32_t claimedChunks = 0;
  // The section the directory names for an object, where it is not 0 (the uncompressed one,
  // where the writer stores every object).
  std::map<QString, std::uint64_t> sections = {};
};

QByteArray ChmBytes(const ChmImage& image);
// Appends the little-endian number of width bytes, as the file's headers hold numbers.
void PutLittleEndian(QByteArray& bytes, std::uint64_t value, int width);
// Writes the file; false when it cannot be written.
bool WriteChm(const QString& path, const ChmImage& image);

}  // namespace meresszim::testing
