/*
 * Finds the signature by stepping through the mapped file word by word, without parsing the
 * resource structure around it, then decodes the record and formats its version as text. An
 * unreadable file ends as an empty text in GetFileVersionText().
 */
#include "help/version_info.h"

#include <QFile>
#include <array>
#include <bit>

namespace meresszim {
namespace {

// Built from single bytes, so the result does not depend on the machine's byte order or on
// alignment.
std::uint32_t ReadWord(const uchar* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

VS_FIXEDFILEINFO DecodeRecord(const uchar* bytes) {
  std::array<std::uint32_t, kFixedFileInfoBytes / 4> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = ReadWord(bytes + 4 * i);
  return std::bit_cast<VS_FIXEDFILEINFO>(words);
}

std::int16_t HighPart(std::uint32_t word) { return static_cast<std::int16_t>(word >> 16); }
std::int16_t LowPart(std::uint32_t word) { return static_cast<std::int16_t>(word & 0xFFFF); }

// The number with at least the given count of digits, zero-padded after a minus sign.
QString Padded(std::int16_t number, int digits) {
  // The negation happens in int, so even -32768 has a positive form; -5 with two digits gives
  // "-05".
  QString text = QString::number(number < 0 ? -number : number).rightJustified(digits, u'0');
  return number < 0 ? QLatin1Char('-') + text : text;
}

}  // namespace

std::optional<VS_FIXEDFILEINFO> ReadFixedFileInfo(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() < kFixedFileInfoBytes) return std::nullopt;
  const uchar* bytes = file.map(0, file.size());
  if (bytes == nullptr) return std::nullopt;
  for (qint64 at = 0; at + kFixedFileInfoBytes <= file.size(); at += 4) {
    // The record is copied out, since the mapping ends with the file object.
    if (ReadWord(bytes + at) == kFixedFileInfoSignature) return DecodeRecord(bytes + at);
  }
  return std::nullopt;
}

QString VersionText(const VS_FIXEDFILEINFO& info) {
  std::int16_t major = HighPart(info.dwFileVersionMS);
  std::int16_t minor = LowPart(info.dwFileVersionMS);
  std::int16_t build = HighPart(info.dwFileVersionLS);
  std::int16_t revision = LowPart(info.dwFileVersionLS);
  QString text = QString::number(major) + QLatin1Char('.') + Padded(minor, 2) + QLatin1Char('.');
  // A high word 0x00010002 starts "1.02."; a low word 0x00030004 then adds "03.04", while
  // 0x00000004 adds "0004".
  if (build > 0) return text + Padded(build, 2) + QLatin1Char('.') + Padded(revision, 2);
  return text + Padded(revision, 4);
}

QString GetFileVersionText(const QString& path) {
  std::optional<VS_FIXEDFILEINFO> info = ReadFixedFileInfo(path);
  return info ? VersionText(*info) : QString();
}

}  // namespace meresszim
