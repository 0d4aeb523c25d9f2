/*
 * Draws random bytes from the kernel and turns them into a class's text codes and numeric seeds,
 * and hashes a code with SHA-256 so that it can be looked up by the hash.
 */
#include "classroom/access_code.h"

#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>

namespace meresszim {
namespace {

constexpr std::size_t kCodeBytes = 16;

std::string Base64Url(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bits = (bits << 8) | bytes[i];
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kAlphabet[(bits >> held) & 63];
    }
  }
  // 16 bytes are 128 bits: 21 characters carry 126 of them, and the last 2 are shifted left by 4
  // to make the 22nd. No '=' padding follows.
  if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
  return text;
}

bool FillRandom(std::uint8_t* bytes, std::size_t count) {
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = getrandom(bytes + filled, count - filled, 0);
    // A signal may interrupt the call before it gives a byte, so it is made again; a short read
    // just goes round for the rest.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

const Error kNoRandomBytes{"Az operációs rendszer nem adott véletlen bájtokat."};

}  // namespace

Result<std::string> NewAccessCode() {
  std::uint8_t bytes[kCodeBytes];
  if (!FillRandom(bytes, kCodeBytes)) return kNoRandomBytes;
  return Base64Url(bytes, kCodeBytes);
}

Result<std::uint64_t> NewClassSeed() {
  std::uint8_t bytes[5];
  if (!FillRandom(bytes, sizeof bytes)) return kNoRandomBytes;
  std::uint64_t seed = 0;
  for (std::uint8_t byte : bytes) seed = (seed << 8) | byte;
  return seed;
}

CodeHash HashOfCode(std::string_view code) {
  CodeHash hash;
  SHA256(reinterpret_cast<const unsigned char*>(code.data()), code.size(), hash.data());
  return hash;
}

}  // namespace meresszim
