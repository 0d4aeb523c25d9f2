/*
 * Lets minizip work on zip packages held in memory, by giving it file callbacks that read a view
 * or grow a string. Opening a package reads its directory and keeps minizip's handle; reading a
 * part then looks it up, inflates it in chunks under a limit and checks its CRC at the close.
 * Repacking walks the entries of one package in order and writes each into a second one,
 * compressing the named part anew and passing the others through still compressed. The reading
 * handle has one current entry, so locating, opening, reading and closing a part must follow each
 * other undisturbed.
 */
#include "datafile/xlsx_zip.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace meresszim::datafile {
namespace {

// A package in memory, seen by minizip as a file: read from `in`, or written into `out`.
struct MemoryStream {
  // Neither the viewed bytes nor the string is owned here; a null `out` marks a stream for
  // reading.
  std::string_view in;
  std::string* out = nullptr;
  std::uint64_t at = 0;

  std::uint64_t size() const { return out != nullptr ? out->size() : in.size(); }
};

MemoryStream& StreamOf(voidpf stream) { return *static_cast<MemoryStream*>(stream); }

// The opaque pointer is the MemoryStream itself, so the path is ignored and callers pass an empty
// one.
voidpf OpenStream(voidpf opaque, const void*, int) {
  StreamOf(opaque).at = 0;
  return opaque;
}

// Gives what is left when more is asked for: at 90 of 100 bytes, a request for 64 yields 10, and
// at the end 0.
uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  MemoryStream& s = StreamOf(stream);
  const std::uint64_t left = s.at < s.in.size() ? s.in.size() - s.at : 0;
  const uLong count = static_cast<uLong>(std::min<std::uint64_t>(size, left));
  std::memcpy(buffer, s.in.data() + s.at, count);
  s.at += count;
  return count;
}

// Grows the string only when the write passes its end, because minizip goes back to fill in an
// entry's sizes and CRC: 12 bytes written at 14 in a string of 100 overwrite in place.
uLong WriteStream(voidpf, voidpf stream, const void* buffer, uLong size) {
  MemoryStream& s = StreamOf(stream);
  if (s.out->size() < s.at + size) s.out->resize(s.at + size);
  std::memcpy(s.out->data() + s.at, buffer, size);
  s.at += size;
  return size;
}

ZPOS64_T TellStream(voidpf, voidpf stream) { return StreamOf(stream).at; }

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryStream& s = StreamOf(stream);
  const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                             : origin == ZLIB_FILEFUNC_SEEK_CUR ? s.at
                                                                : s.size();
  // A reader cannot go past the end; a writer may, and the next write fills the gap with zeros.
  if (base + offset > s.size() && s.out == nullptr) return -1;
  s.at = base + offset;
  return 0;
}

int CloseStream(voidpf, voidpf) { return 0; }
int StreamError(voidpf, voidpf) { return 0; }

// The table holds the stream's address, so the stream must neither move nor die while minizip has
// the file open.
zlib_filefunc64_def MemoryFunctions(MemoryStream& stream) {
  return {OpenStream, ReadStream,  WriteStream, TellStream,
          SeekStream, CloseStream, StreamError, &stream};
}

Failure Damaged() { return NotDataFile("a munkafüzet tömörített csomagja hibás"); }

// The value for which unzLocateFile compares names without regard to case.
constexpr int kIgnoreCase = 2;

struct UnzipCloser {
  void operator()(void* file) const { unzClose(file); }
};
using Unzip = std::unique_ptr<void, UnzipCloser>;

}  // namespace

// Kept on the heap so that moving a ZipPackage leaves the stream where minizip points. `file`
// comes after `stream` so that it is destroyed, and closed, first.
struct ZipPackage::Handle {
  MemoryStream stream;
  Unzip file;
};

ZipPackage::ZipPackage(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

Outcome<ZipPackage> ZipPackage::Open(std::string_view bytes) {
  auto handle = std::make_unique<Handle>();
  handle->stream.in = bytes;
  zlib_filefunc64_def functions = MemoryFunctions(handle->stream);
  // minizip copies the function table, so a local one is enough.
  handle->file.reset(unzOpen2_64("", &functions));
  if (!handle->file) return NotDataFile("nem munkafüzet: nem zip csomag");
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(handle->file.get(), &info) != UNZ_OK) return Damaged();
  if (info.number_entry > kMaxZipEntries) return NotDataFile("a munkafüzet túl sok részből áll");
  return ZipPackage(std::move(handle));
}

Outcome<std::optional<std::string>> ZipPackage::Read(std::string_view name,
                                                     std::uint64_t limit) const {
  unzFile file = handle_->file.get();
  const std::string wanted(name);
  if (unzLocateFile(file, wanted.c_str(), kIgnoreCase) != UNZ_OK) {
    return std::optional<std::string>();
  }
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return Damaged();
  }
  // Refuses an honestly declared oversize before anything is inflated.
  if (info.uncompressed_size > limit) return TooMuchData();
  if (unzOpenCurrentFile(file) != UNZ_OK) return Damaged();
  // The declared size may lie: the limit holds for what actually comes out.
  std::string content;
  std::vector<char> chunk(64 * 1024);
  int got = 0;
  // A positive result is a byte count, 0 the end of the part and a negative one an error, which is
  // tested only after the part is closed.
  while ((got = unzReadCurrentFile(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
    if (content.size() + static_cast<std::size_t>(got) > limit) {
      unzCloseCurrentFile(file);
      return TooMuchData();
    }
    content.append(chunk.data(), static_cast<std::size_t>(got));
  }
  // A CRC that does not match shows here, at the close.
  if (unzCloseCurrentFile(file) != UNZ_OK || got < 0) return Damaged();
  return std::optional<std::string>(std::move(content));
}

namespace {

// Serves the early returns, where the half-made package is dropped and the result of closing does
// not matter.
struct ZipCloser {
  void operator()(void* file) const { zipClose(file, nullptr); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// The name, time and attributes of the current entry of `from`, as the new entry takes them.
struct Entry {
  std::string name;
  unz_file_info64 info{};
  zip_fileinfo stamp{};
};

// Asks twice: first for the name's length, then for the name. The extra byte is the string's own
// terminator, where minizip puts its zero.
Outcome<Entry> CurrentEntry(unzFile from) {
  Entry entry;
  if (unzGetCurrentFileInfo64(from, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return Damaged();
  }
  entry.name.resize(entry.info.size_filename);
  if (unzGetCurrentFileInfo64(from, &entry.info, entry.name.data(), entry.name.size() + 1, nullptr,
                              0, nullptr, 0) != UNZ_OK) {
    return Damaged();
  }
  entry.stamp.dosDate = entry.info.dosDate;
  entry.stamp.internal_fa = entry.info.internal_fa;
  entry.stamp.external_fa = entry.info.external_fa;
  return entry;
}

// Copies the current entry of `from` with its compressed bytes.
Status CopyRaw(unzFile from, zipFile to, const Entry& entry) {
  int method = 0;
  int level = 0;
  // The final 1 asks for the raw bytes; `method` is filled in so that the new entry declares the
  // compression those bytes really have.
  if (unzOpenCurrentFile2(from, &method, &level, 1) != UNZ_OK) return Damaged();
  std::string raw(entry.info.compressed_size, '\0');
  const int got =
      raw.empty() ? 0 : unzReadCurrentFile(from, raw.data(), static_cast<unsigned>(raw.size()));
  unzCloseCurrentFile(from);
  if (got != static_cast<int>(raw.size())) return Damaged();
  // Opened raw as well, so minizip does not compress again. It never sees the plain content, hence
  // the old size and CRC must be handed over at the close.
  if (zipOpenNewFileInZip2(to, entry.name.c_str(), &entry.stamp, nullptr, 0, nullptr, 0, nullptr,
                           method, level, 1) != ZIP_OK ||
      zipWriteInFileInZip(to, raw.data(), static_cast<unsigned>(raw.size())) != ZIP_OK ||
      zipCloseFileInZipRaw64(to, entry.info.uncompressed_size, entry.info.crc) != ZIP_OK) {
    return NoRoomInMemory();
  }
  return std::nullopt;
}

// The new content takes the old entry's name, spelling included, and its time and attributes;
// minizip works out the sizes and CRC.
Status WriteCompressed(zipFile to, const Entry& entry, std::string_view content) {
  if (zipOpenNewFileInZip(to, entry.name.c_str(), &entry.stamp, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK ||
      zipWriteInFileInZip(to, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
      zipCloseFileInZip(to) != ZIP_OK) {
    return NoRoomInMemory();
  }
  return std::nullopt;
}

}  // namespace

Outcome<std::string> RepackZip(std::string_view bytes, std::string_view name,
                               std::string_view content) {
  MemoryStream in{bytes};
  zlib_filefunc64_def readFunctions = MemoryFunctions(in);
  const Unzip from(unzOpen2_64("", &readFunctions));
  // Declared before the writer, which may still write into it when an early return closes it.
  std::string packed;
  MemoryStream out{{}, &packed};
  zlib_filefunc64_def writeFunctions = MemoryFunctions(out);
  Zip to(zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &writeFunctions));
  if (!from || !to) return Damaged();
  for (int at = unzGoToFirstFile(from.get()); at == UNZ_OK; at = unzGoToNextFile(from.get())) {
    Outcome<Entry> entry = CurrentEntry(from.get());
    if (!entry.ok()) return entry.failure();
    // A size that the package itself could not hold is damage, refused before it is allocated.
    if (entry.value().info.compressed_size > bytes.size()) return Damaged();
    const std::string& entryName = entry.value().name;
    // Names of different lengths are unequal here, and the unsigned parameters keep bytes above
    // 127 from reaching tolower as negative values.
    const bool replaced = std::equal(
        entryName.begin(), entryName.end(), name.begin(), name.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    if (Status failed = replaced ? WriteCompressed(to.get(), entry.value(), content)
                                 : CopyRaw(from.get(), to.get(), entry.value())) {
      return *failed;
    }
  }
  // Closing writes the directory, so `packed` is complete only after it and its result counts. The
  // release keeps the closer from closing a second time.
  if (zipClose(to.release(), nullptr) != ZIP_OK) return NoRoomInMemory();
  return packed;
}

}  // namespace meresszim::datafile
