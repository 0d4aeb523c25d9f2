#include "datafile/xlsx/zip.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace meresszim::datafile {
namespace {

// A package read from memory, seen by minizip as a file.
struct MemoryStream {
  std::string_view in;
  std::uint64_t at = 0;
};

MemoryStream& StreamOf(voidpf stream) { return *static_cast<MemoryStream*>(stream); }

voidpf OpenStream(voidpf opaque, const void*, int) {
  StreamOf(opaque).at = 0;
  return opaque;
}

uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  MemoryStream& s = StreamOf(stream);
  const std::uint64_t left = s.at < s.in.size() ? s.in.size() - s.at : 0;
  const uLong count = static_cast<uLong>(std::min<std::uint64_t>(size, left));
  std::memcpy(buffer, s.in.data() + s.at, count);
  s.at += count;
  return count;
}

uLong WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellStream(voidpf, voidpf stream) { return StreamOf(stream).at; }

// Where one of minizip's seeks counts from, in a stream at `at` of `size` bytes.
std::uint64_t SeekBase(int origin, std::uint64_t at, std::uint64_t size) {
  if (origin == ZLIB_FILEFUNC_SEEK_SET) return 0;
  return origin == ZLIB_FILEFUNC_SEEK_CUR ? at : size;
}

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryStream& s = StreamOf(stream);
  const std::uint64_t base = SeekBase(origin, s.at, s.in.size());
  if (base + offset > s.in.size()) return -1;
  s.at = base + offset;
  return 0;
}

int CloseStream(voidpf, voidpf) { return 0; }
int StreamError(voidpf, voidpf) { return 0; }

zlib_filefunc64_def MemoryFunctions(MemoryStream& stream) {
  return {OpenStream, ReadStream,  WriteNothing, TellStream,
          SeekStream, CloseStream, StreamError,  &stream};
}

// A package written into a FileSink, seen by minizip as a file. Writes are gathered, so that the
// file gets few large writes: minizip's going back to fill in a local header lands among them,
// unless the entry was large enough to be handed on already. The sink's first failure is kept;
// minizip is not told of it, for it would leak an entry it failed to begin. The package's writer
// asks for it between entries and pieces, and at the end.
class SinkStream {
 public:
  explicit SinkStream(const FileSink& sink) : sink_(sink) {}

  void Write(const void* data, std::size_t size) {
    if (at_ < gatheredAt_ || at_ > gatheredAt_ + gathered_.size()) {
      HandOn();
      gatheredAt_ = at_;
    }
    const auto offset = static_cast<std::size_t>(at_ - gatheredAt_);
    if (gathered_.size() < offset + size) gathered_.resize(offset + size);
    gathered_.replace(offset, size, static_cast<const char*>(data), size);
    at_ += size;
    end_ = std::max(end_, at_);
    if (gathered_.size() >= kGathering && at_ == gatheredAt_ + gathered_.size()) {
      HandOn();
      gatheredAt_ = at_;
    }
  }

  const MaybeFailure& failure() const { return failed_; }

  std::uint64_t at() const { return at_; }
  std::uint64_t end() const { return end_; }
  void MoveTo(std::uint64_t at) { at_ = at; }

  // Hands on what is gathered; the sink's failure, if there was one.
  MaybeFailure Flush() {
    HandOn();
    return failed_;
  }

 private:
  // The sink's failure is kept for failure() and Flush().
  void HandOn() {
    if (!failed_ && !gathered_.empty()) failed_ = sink_(gathered_, gatheredAt_);
    gathered_.clear();
  }

  static constexpr std::size_t kGathering = std::size_t{1} << 20;

  const FileSink& sink_;
  std::string gathered_;
  std::uint64_t gatheredAt_ = 0;
  std::uint64_t at_ = 0;
  std::uint64_t end_ = 0;
  MaybeFailure failed_;
};

SinkStream& SinkOf(voidpf stream) { return *static_cast<SinkStream*>(stream); }

voidpf OpenSink(voidpf opaque, const void*, int) { return opaque; }
uLong ReadNothing(voidpf, voidpf, void*, uLong) { return 0; }

uLong WriteSink(voidpf, voidpf stream, const void* buffer, uLong size) {
  SinkOf(stream).Write(buffer, size);
  return size;
}

ZPOS64_T TellSink(voidpf, voidpf stream) { return SinkOf(stream).at(); }

long SeekSink(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  SinkStream& s = SinkOf(stream);
  s.MoveTo(SeekBase(origin, s.at(), s.end()) + offset);
  return 0;
}

zlib_filefunc64_def SinkFunctions(SinkStream& stream) {
  return {OpenSink, ReadNothing, WriteSink, TellSink, SeekSink, CloseStream, StreamError, &stream};
}

Failure Damaged() { return NotDataFile("a munkafüzet tömörített csomagja hibás"); }

constexpr int kIgnoreCase = 2;

struct UnzipCloser {
  void operator()(void* file) const { unzClose(file); }
};
using Unzip = std::unique_ptr<void, UnzipCloser>;

}  // namespace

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
  handle->file.reset(unzOpen2_64("", &functions));
  if (!handle->file) return NotDataFile("nem munkafüzet: nem zip csomag");
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(handle->file.get(), &info) != UNZ_OK) return Damaged();
  if (info.number_entry > kMaxZipEntries) return NotDataFile("a munkafüzet túl sok részből áll");
  return ZipPackage(std::move(handle));
}

PartStream::PartStream(void* file, std::uint64_t limit)
    : file_(file), limit_(limit), chunk_(std::size_t{64} * 1024) {}

PartStream::PartStream(PartStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      limit_(other.limit_),
      read_(other.read_),
      chunk_(std::move(other.chunk_)) {}

PartStream::~PartStream() {
  if (file_ != nullptr) unzCloseCurrentFile(file_);
}

Outcome<std::string_view> PartStream::Next() {
  if (file_ == nullptr) return std::string_view();
  const int got = unzReadCurrentFile(file_, chunk_.data(), static_cast<unsigned>(chunk_.size()));
  if (got > 0) {
    // The declared size may lie: the limit holds for what actually comes out.
    read_ += static_cast<std::uint64_t>(got);
    if (read_ > limit_) return TooMuchData();
    return std::string_view(chunk_.data(), static_cast<std::size_t>(got));
  }
  // A CRC that does not match shows here, at the close.
  const bool closed = unzCloseCurrentFile(std::exchange(file_, nullptr)) == UNZ_OK;
  if (!closed || got < 0) return Damaged();
  return std::string_view();
}

Outcome<std::optional<PartStream>> ZipPackage::OpenPart(std::string_view name,
                                                        std::uint64_t limit) const {
  unzFile file = handle_->file.get();
  const std::string wanted(name);
  if (unzLocateFile(file, wanted.c_str(), kIgnoreCase) != UNZ_OK) {
    return std::optional<PartStream>();
  }
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return Damaged();
  }
  if (info.uncompressed_size > limit) return TooMuchData();
  if (unzOpenCurrentFile(file) != UNZ_OK) return Damaged();
  return std::optional<PartStream>(PartStream(file, limit));
}

Outcome<std::optional<std::string>> ZipPackage::Read(std::string_view name,
                                                     std::uint64_t limit) const {
  Outcome<std::optional<PartStream>> part = OpenPart(name, limit);
  if (!part.ok()) return part.failure();
  if (!part.value()) return std::optional<std::string>();
  std::string content;
  for (;;) {
    Outcome<std::string_view> piece = part.value()->Next();
    if (!piece.ok()) return piece.failure();
    if (piece.value().empty()) return std::optional<std::string>(std::move(content));
    content += piece.value();
  }
}

namespace {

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
  // A name with a NUL in it could not be written again as it stands.
  if (entry.name.find('\0') != std::string::npos) return Damaged();
  entry.stamp.dosDate = entry.info.dosDate;
  entry.stamp.internal_fa = entry.info.internal_fa;
  entry.stamp.external_fa = entry.info.external_fa;
  return entry;
}

// Copies the current entry of `from` with its compressed bytes.
MaybeFailure CopyRaw(unzFile from, zipFile to, const Entry& entry) {
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(from, &method, &level, 1) != UNZ_OK) return Damaged();
  std::string raw(entry.info.compressed_size, '\0');
  const int got =
      raw.empty() ? 0 : unzReadCurrentFile(from, raw.data(), static_cast<unsigned>(raw.size()));
  unzCloseCurrentFile(from);
  if (got != static_cast<int>(raw.size())) return Damaged();
  if (zipOpenNewFileInZip2(to, entry.name.c_str(), &entry.stamp, nullptr, 0, nullptr, 0, nullptr,
                           method, level, 1) != ZIP_OK ||
      zipWriteInFileInZip(to, raw.data(), static_cast<unsigned>(raw.size())) != ZIP_OK ||
      zipCloseFileInZipRaw64(to, entry.info.uncompressed_size, entry.info.crc) != ZIP_OK) {
    return NoRoomInMemory();
  }
  return std::nullopt;
}

// The fastest level: a sheet of a million cases is compressed in a quarter of the time of the
// default one, at about a sixth more bytes.
MaybeFailure WriteCompressed(zipFile to, const Entry& entry, std::string_view content) {
  if (zipOpenNewFileInZip(to, entry.name.c_str(), &entry.stamp, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, Z_BEST_SPEED) != ZIP_OK ||
      zipWriteInFileInZip(to, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
      zipCloseFileInZip(to) != ZIP_OK) {
    return NoRoomInMemory();
  }
  return std::nullopt;
}

// Writes a part anew, compressed, its content from `write`; stops once `out` has failed.
MaybeFailure WriteStreamed(zipFile to, const SinkStream& out, const Entry& entry,
                           const StreamedPart& part) {
  if (zipOpenNewFileInZip(to, entry.name.c_str(), &entry.stamp, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, Z_BEST_SPEED) != ZIP_OK) {
    return NoRoomInMemory();
  }
  MaybeFailure written = part.write([to, &out](std::string_view piece) -> MaybeFailure {
    if (out.failure()) return out.failure();
    if (piece.size() > std::numeric_limits<unsigned>::max() ||
        zipWriteInFileInZip(to, piece.data(), static_cast<unsigned>(piece.size())) != ZIP_OK) {
      return NoRoomInMemory();
    }
    return std::nullopt;
  });
  if (zipCloseFileInZip(to) != ZIP_OK && !written) return NoRoomInMemory();
  return written;
}

const PartEdit* EditOf(const std::vector<PartEdit>& edits, std::string_view name) {
  const auto found = std::find_if(edits.begin(), edits.end(), [&](const PartEdit& edit) {
    return SamePartName(edit.name, name);
  });
  return found != edits.end() ? &*found : nullptr;
}

std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t k = size; k-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  }
  return value;
}

// The size of the central directory that the end record of the package declares (the zip64
// one when the plain one points to it), found as minizip finds it: the last end record within
// the comment's reach of the end.
std::optional<std::uint64_t> DeclaredDirectorySize(std::string_view bytes) {
  constexpr std::size_t kEndRecord = 22;
  constexpr std::size_t kLocator = 20;
  constexpr std::size_t kReach = 0xFFFF + kEndRecord;
  const std::size_t from = bytes.size() > kReach ? bytes.size() - kReach : 0;
  const std::size_t end = bytes.rfind(std::string_view("PK\5\6", 4));
  if (end == std::string_view::npos || end < from || end + kEndRecord > bytes.size()) {
    return std::nullopt;
  }
  const std::uint64_t size = LittleEndian(bytes, end + 12, 4);
  if (size != 0xFFFFFFFF) return size;
  if (end < kLocator || bytes.compare(end - kLocator, 4, "PK\6\7") != 0) return std::nullopt;
  const std::uint64_t record = LittleEndian(bytes, end - kLocator + 8, 8);
  if (record > bytes.size() || bytes.size() - record < 56 ||
      bytes.compare(record, 4, "PK\6\6") != 0) {
    return std::nullopt;
  }
  return LittleEndian(bytes, record + 40, 8);
}

// The bytes an entry takes in the central directory: its fixed header, name, extra and comment.
std::uint64_t DirectoryBytes(const unz_file_info64& info) {
  constexpr std::uint64_t kHeader = 46;
  return kHeader + info.size_filename + info.size_file_extra + info.size_file_comment;
}

// Walks every entry of the directory of `bytes`; fails unless the walk reaches its end.
MaybeFailure EachEntry(std::string_view bytes,
                       const std::function<MaybeFailure(unzFile, const Entry&)>& visit) {
  MemoryStream in{bytes};
  zlib_filefunc64_def functions = MemoryFunctions(in);
  const Unzip from(unzOpen2_64("", &functions));
  if (!from) return Damaged();
  std::uint64_t walked = 0;
  int at = unzGoToFirstFile(from.get());
  for (; at == UNZ_OK; at = unzGoToNextFile(from.get())) {
    Outcome<Entry> entry = CurrentEntry(from.get());
    if (!entry.ok()) return entry.failure();
    walked += DirectoryBytes(entry.value().info);
    if (MaybeFailure failed = visit(from.get(), entry.value())) return failed;
  }
  // A directory that ends early (a damaged entry, or an end record counting fewer entries than
  // it holds) would drop the parts behind the break.
  if (at != UNZ_END_OF_LIST_OF_FILE || DeclaredDirectorySize(bytes) != walked) return Damaged();
  return std::nullopt;
}

// Closes the package written into `out`, and tells its length.
Outcome<std::uint64_t> FinishedZip(Zip to, SinkStream& out) {
  const bool closed = zipClose(to.release(), nullptr) == ZIP_OK;
  if (MaybeFailure failed = out.Flush()) return *failed;
  if (!closed) return NoRoomInMemory();
  return out.end();
}

// What made the writing of a package stop: the sink's failure when there was one, for minizip
// only sees that a write came short.
Failure WritingFailure(SinkStream& out, const Failure& seen) {
  MaybeFailure sink = out.Flush();
  return sink ? *sink : seen;
}

// A package made by `write` into a string.
Outcome<std::string> IntoMemory(const std::function<Outcome<std::uint64_t>(const FileSink&)>& write,
                                std::size_t expected) {
  std::string packed;
  packed.reserve(expected);
  Outcome<std::uint64_t> length = write(IntoString(packed));
  if (!length.ok()) return length.failure();
  return packed;
}

}  // namespace

bool SamePartName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

Outcome<std::vector<std::string>> ZipPackage::PartNames() const {
  std::vector<std::string> names;
  MaybeFailure failed = EachEntry(handle_->stream.in, [&](unzFile, const Entry& entry) {
    names.push_back(entry.name);
    return MaybeFailure();
  });
  if (failed) return *failed;
  return names;
}

Outcome<std::string> RepackZip(std::string_view bytes, const std::vector<PartEdit>& edits) {
  std::size_t expected = bytes.size();
  for (const PartEdit& edit : edits) expected += edit.content ? edit.content->size() / 2 : 0;
  return IntoMemory(
      [&](const FileSink& sink) { return RepackZip(bytes, edits, StreamedPart{}, sink); },
      expected);
}

Outcome<std::uint64_t> RepackZip(std::string_view bytes, const std::vector<PartEdit>& edits,
                                 const StreamedPart& streamed, const FileSink& sink) {
  SinkStream out(sink);
  zlib_filefunc64_def writeFunctions = SinkFunctions(out);
  Zip to(zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &writeFunctions));
  if (!to) return NoRoomInMemory();
  MaybeFailure failed = EachEntry(bytes, [&](unzFile from, const Entry& entry) -> MaybeFailure {
    if (out.failure()) return out.failure();
    // A size that the package itself could not hold is damage, refused before it is allocated.
    if (entry.info.compressed_size > bytes.size()) return Damaged();
    if (streamed.write && SamePartName(streamed.name, entry.name)) {
      return WriteStreamed(to.get(), out, entry, streamed);
    }
    const PartEdit* edit = EditOf(edits, entry.name);
    if (edit == nullptr) return CopyRaw(from, to.get(), entry);
    if (!edit->content) return std::nullopt;
    return WriteCompressed(to.get(), entry, *edit->content);
  });
  if (failed) return WritingFailure(out, *failed);
  return FinishedZip(std::move(to), out);
}

Outcome<std::string> RepackZip(std::string_view bytes, std::string_view name,
                               std::string_view content) {
  return RepackZip(bytes, {PartEdit{std::string(name), std::string(content)}});
}

Outcome<std::string> PackZip(
    const std::vector<std::pair<std::string_view, std::string_view>>& parts) {
  return IntoMemory(
      [&](const FileSink& sink) -> Outcome<std::uint64_t> {
        SinkStream out(sink);
        zlib_filefunc64_def writeFunctions = SinkFunctions(out);
        Zip to(zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &writeFunctions));
        if (!to) return NoRoomInMemory();
        // 1 January 1980, the first day a zip time stamp can name.
        constexpr uLong kFirstDay = (1u << 21) | (1u << 16);
        for (const auto& [name, content] : parts) {
          Entry entry;
          entry.name = std::string(name);
          entry.stamp.dosDate = kFirstDay;
          if (MaybeFailure failed = WriteCompressed(to.get(), entry, content)) {
            return WritingFailure(out, *failed);
          }
        }
        return FinishedZip(std::move(to), out);
      },
      0);
}

}  // namespace meresszim::datafile
