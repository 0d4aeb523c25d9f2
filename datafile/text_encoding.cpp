#include "datafile/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace meresszim::datafile {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character that starts with `lead`, or 0 for a byte that starts none.
std::size_t CharacterLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the continuation bytes after `lead` encode a character in the shortest form and
// outside the surrogates and beyond U+10FFFF.
bool ValidSecondByte(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second <= 0x8F;
  return true;
}

// Converts `input` piece by piece; with `keep` false only checks that every character converts.
// The last call, with no input, hands on what the converter holds back: a code page that combines
// a letter with a following accent (Windows-1258) keeps the last letter until then.
std::optional<std::string> Convert(const char* from, const char* to, std::string_view input,
                                   bool keep = true) {
  iconv_t converter = iconv_open(to, from);
  // iconv_open reports its failure as the pointer (iconv_t)-1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string output;
  char piece[1 << 16];
  char* in = const_cast<char*>(input.data());  // iconv does not write its input
  std::size_t inLeft = input.size();
  bool converted = true;
  bool flushed = false;
  while (converted && !flushed) {
    flushed = inLeft == 0;
    char* out = piece;
    std::size_t outLeft = sizeof piece;
    converted = iconv(converter, flushed ? nullptr : &in, &inLeft, &out, &outLeft) !=
                    static_cast<std::size_t>(-1) ||
                (errno == E2BIG && !flushed);
    if (keep) output.append(piece, static_cast<std::size_t>(out - piece));
  }
  iconv_close(converter);
  if (!converted) return std::nullopt;
  return output;
}

constexpr const char* kWindows1250 = "WINDOWS-1250";
constexpr const char* kUtf8 = "UTF-8";

// The names that fix the byte order, so that iconv neither reads nor writes a byte-order mark.
const char* Utf16Name(ByteOrder order) {
  return order == ByteOrder::BigEndian ? "UTF-16BE" : "UTF-16LE";
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = CharacterLength(lead);
    if (length == 0 || at + length > bytes.size()) return false;
    if (!ValidSecondByte(lead, static_cast<unsigned char>(bytes[at + 1]))) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (!IsContinuation(static_cast<unsigned char>(bytes[at + k]))) return false;
    }
    at += length;
  }
  return true;
}

std::optional<std::string> Windows1250ToUtf8(std::string_view bytes) {
  return Convert(kWindows1250, kUtf8, bytes);
}

bool IsWindows1250(std::string_view bytes) {
  return Convert(kWindows1250, kUtf8, bytes, false).has_value();
}

std::optional<std::string> Utf8ToWindows1250(std::string_view text) {
  return Convert(kUtf8, kWindows1250, text);
}

std::optional<std::string> CodePageToUtf8(std::string_view bytes, const std::string& encoding) {
  return Convert(encoding.c_str(), kUtf8, bytes);
}

std::optional<std::string> Utf8ToCodePage(std::string_view text, const std::string& encoding) {
  return Convert(kUtf8, encoding.c_str(), text);
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, ByteOrder order) {
  return Convert(Utf16Name(order), kUtf8, bytes);
}

std::optional<std::string> Utf8ToUtf16(std::string_view text, ByteOrder order) {
  return Convert(kUtf8, Utf16Name(order), text);
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  return text.substr(0, end);
}

}  // namespace meresszim::datafile
