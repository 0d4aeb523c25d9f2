#include "help/chm_file.h"

#include <chm_lib.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>

#include "help/chm_directory.h"

namespace meresszim {
namespace {

const QString kCompressionFault = QStringLiteral("A súgófájl sérült: a tömörítése nem olvasható");

// The NUL-ended text at an offset, ended at the latest by end, read as UTF-8.
QString TextAt(const QByteArray& bytes, qsizetype at, qsizetype end) {
  if (at < 0 || at >= end) return QString();
  const char* text = bytes.constData() + at;
  return QString::fromUtf8(text, std::find(text, bytes.constData() + end, '\0') - text);
}

int CollectObject(chmFile*, chmUnitInfo* unit, void* context) {
  static_cast<QStringList*>(context)->append(QString::fromUtf8(unit->path));
  return CHM_ENUMERATOR_CONTINUE;
}

// Record codes of the file's "#SYSTEM" object.
enum SystemRecord : std::uint32_t { kContents = 0, kIndex = 1, kDefaultTopic = 2, kTitle = 3 };

std::optional<chmUnitInfo> Resolve(chmFile* handle, const QByteArray& name) {
  chmUnitInfo unit{};
  if (chm_resolve_object(handle, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
    return std::nullopt;
  return unit;
}

// A whole object of the uncompressed section; nothing when it is missing, compressed, shorter
// than least or larger than any object is read.
std::optional<QByteArray> StoredObject(chmFile* handle, const QByteArray& name, qint64 least) {
  std::optional<chmUnitInfo> unit = Resolve(handle, name);
  if (!unit || unit->space != CHM_UNCOMPRESSED || unit->length < static_cast<LONGUINT64>(least) ||
      unit->length > static_cast<LONGUINT64>(ChmFile::kMaxObjectBytes))
    return std::nullopt;
  const auto length = static_cast<qsizetype>(unit->length);
  QByteArray bytes(length, '\0');
  if (chm_retrieve_object(handle, &*unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                          length) != length)
    return std::nullopt;
  return bytes;
}

// The compressed blocks of a reset table all of whose blocks chmlib can read: its block size
// fits in the window (chmlib allocates buffers of that size, however large), it lists the start
// of every block, and no block is longer compressed than chmlib's buffer of the block size and
// 6 KiB (it reads a block into that buffer without a check).
std::optional<std::uint64_t> ReadableBlocks(const QByteArray& resets, std::uint32_t window) {
  constexpr qsizetype kHeaderBytes = 0x28;
  constexpr std::uint64_t kSlack = 6144;
  const std::uint64_t blocks = ChmLittleEndian(resets, 4, 4);
  const std::uint64_t tableAt = ChmLittleEndian(resets, 0xC, 4);
  const auto compressedBytes = static_cast<std::int64_t>(ChmLittleEndian(resets, 0x18, 8));
  const std::uint64_t blockBytes = ChmLittleEndian(resets, 0x20, 8);
  if (blockBytes == 0 || blockBytes > window || tableAt < kHeaderBytes ||
      tableAt > static_cast<std::uint64_t>(resets.size()) ||
      blocks > (static_cast<std::uint64_t>(resets.size()) - tableAt) / 8)
    return std::nullopt;
  for (std::uint64_t block = 0; block < blocks; ++block) {
    const auto at = static_cast<qsizetype>(tableAt + 8 * block);
    const auto start = static_cast<std::int64_t>(ChmLittleEndian(resets, at, 8));
    const auto end = block + 1 < blocks
                         ? static_cast<std::int64_t>(ChmLittleEndian(resets, at + 8, 8))
                         : compressedBytes;
    if (end < start) return std::nullopt;
    // Exact in unsigned arithmetic once end >= start; the signed difference of two offsets
    // read from the file can overflow.
    const std::uint64_t length =
        static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start);
    if (length > blockBytes + kSlack) return std::nullopt;
  }
  return blocks * blockBytes;
}

// How far into the compressed section chmlib can decompress: nothing when it cannot decompress
// with the window of the control data and the blocks of the reset table; none of it in a file
// without a compressed section.
std::optional<std::uint64_t> DecompressibleBytes(chmFile* handle) {
  if (!Resolve(handle, kChmControlData)) return 0;
  std::optional<QByteArray> control = StoredObject(handle, kChmControlData, 0x18);
  std::optional<QByteArray> resets = StoredObject(handle, kChmResetTable, 0x28);
  if (!control || !resets) return std::nullopt;
  const std::optional<std::uint32_t> window = ChmCompressionWindow(*control);
  if (!window) return std::nullopt;
  return ReadableBlocks(*resets, *window);
}

QString FaultText(ChmDirectoryFault fault) {
  switch (fault) {
    case ChmDirectoryFault::TooManyChunks:
      return QStringLiteral(
          "A súgófájl sérült: a könyvtára több bejegyzést jelez, mint amennyi elfér benne");
    case ChmDirectoryFault::Compression:
      return kCompressionFault;
    default:
      return QStringLiteral("A súgófájl sérült: a könyvtára hibás");
  }
}

}  // namespace

std::unique_ptr<ChmFile> ChmFile::Open(const QString& path, QString* reason) {
  QFile file(path);
  // The check reads chunk by chunk at their places; a read-ahead buffer would only be refilled.
  const ChmDirectoryFault fault = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
                                      ? CheckChmDirectory(file)
                                      : ChmDirectoryFault::None;
  if (fault != ChmDirectoryFault::None) {
    if (reason) {
      *reason = FaultText(fault);
    }
    return nullptr;
  }
  chmFile* handle = chm_open(QFile::encodeName(path).constData());
  if (handle == nullptr) return nullptr;
  const std::optional<std::uint64_t> decompressible = DecompressibleBytes(handle);
  if (!decompressible) {
    chm_close(handle);
    if (reason) *reason = kCompressionFault;
    return nullptr;
  }
  return std::unique_ptr<ChmFile>(new ChmFile(handle, path, *decompressible));
}

ChmFile::ChmFile(chmFile* handle, QString path, std::uint64_t decompressibleBytes)
    : handle_(handle), path_(std::move(path)), decompressibleBytes_(decompressibleBytes) {
  chm_enumerate(handle_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectObject, &objects_);
  ReadSystemRecords();
  if (contentsFile_.isEmpty()) contentsFile_ = FirstObjectEndingWith(QStringLiteral(".hhc"));
  if (indexFile_.isEmpty()) indexFile_ = FirstObjectEndingWith(QStringLiteral(".hhk"));
  if (title_.isEmpty()) title_ = QFileInfo(path_).completeBaseName();
}

ChmFile::~ChmFile() { chm_close(handle_); }

QString ChmFile::ObjectPath(const QString& path) {
  QString clean = QDir::cleanPath(QLatin1Char('/') + path);
  return clean.startsWith(QLatin1String("/..")) ? QStringLiteral("/") : clean;
}

bool ChmFile::Contains(const QString& objectPath) const {
  return Resolve(handle_, ObjectPath(objectPath).toUtf8()).has_value();
}

std::optional<qint64> ChmFile::Length(const QString& objectPath) const {
  std::optional<chmUnitInfo> unit = Resolve(handle_, ObjectPath(objectPath).toUtf8());
  if (!unit) return std::nullopt;
  return static_cast<qint64>(std::min<LONGUINT64>(unit->length, INT64_MAX));
}

std::optional<QByteArray> ChmFile::Read(const QString& objectPath) const {
  std::optional<chmUnitInfo> found = Resolve(handle_, ObjectPath(objectPath).toUtf8());
  if (!found || found->length > static_cast<LONGUINT64>(kMaxObjectBytes)) return std::nullopt;
  // Beyond the blocks of the reset table chmlib would take block starts from anywhere.
  if (found->space == CHM_COMPRESSED &&
      (found->start > decompressibleBytes_ || found->length > decompressibleBytes_ - found->start))
    return std::nullopt;
  chmUnitInfo unit = *found;
  QByteArray bytes(static_cast<qsizetype>(unit.length), '\0');
  LONGINT64 read =
      chm_retrieve_object(handle_, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                          static_cast<LONGINT64>(unit.length));
  if (read != static_cast<LONGINT64>(unit.length)) return std::nullopt;
  return bytes;
}

void ChmFile::ReadSystemRecords() {
  std::optional<QByteArray> system = Read(QStringLiteral("#SYSTEM"));
  if (!system) return;
  // A version word, then records of a 16-bit code, a 16-bit length and that many bytes.
  for (qsizetype at = 4; at + 4 <= system->size();) {
    std::uint32_t code = ChmLittleEndian(*system, at, 2);
    qsizetype length = ChmLittleEndian(*system, at + 2, 2);
    if (at + 4 + length > system->size()) break;
    QString text = TextAt(*system, at + 4, at + 4 + length);
    if (code == kContents) contentsFile_ = ObjectPath(text);
    if (code == kIndex) indexFile_ = ObjectPath(text);
    if (code == kDefaultTopic) defaultTopic_ = ObjectPath(text);
    if (code == kTitle) title_ = text;
    at += 4 + length;
  }
}

QString ChmFile::FirstObjectEndingWith(const QString& extension) const {
  for (const QString& object : objects_) {
    if (object.endsWith(extension, Qt::CaseInsensitive)) return object;
  }
  return QString();
}

std::optional<QString> ChmFile::TopicForContext(std::int32_t context) const {
  std::optional<QByteArray> map = Read(QStringLiteral("#IVB"));
  std::optional<QByteArray> strings = Read(QStringLiteral("#STRINGS"));
  if (!map || !strings || map->size() < 4) return std::nullopt;
  // A byte count, then pairs of a context number and the offset of its topic's name.
  qsizetype end = std::min<qsizetype>(map->size(), 4 + ChmLittleEndian(*map, 0, 4));
  for (qsizetype at = 4; at + 8 <= end; at += 8) {
    if (static_cast<std::int32_t>(ChmLittleEndian(*map, at, 4)) != context) continue;
    // Some compilers store the topic's source path: drop leading folders until it is found.
    QStringList parts = TextAt(*strings, ChmLittleEndian(*map, at + 4, 4), strings->size())
                            .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (; !parts.isEmpty(); parts.removeFirst()) {
      QString candidate = parts.join(QLatin1Char('/'));
      if (Contains(candidate)) return ObjectPath(candidate);
    }
  }
  return std::nullopt;
}

QString DecodeHelpText(const QByteArray& bytes) {
  QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
  if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
  return decoder.decode(bytes);
}

}  // namespace meresszim
