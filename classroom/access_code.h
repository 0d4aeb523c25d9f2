#pragma once
// The access codes of a class: 128 random bits from the operating system, written in base64url
// (22 characters), kept only as their SHA-256 hash and compared in constant time.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/result.h"

namespace meresszim {

using CodeHash = std::array<std::uint8_t, 32>;

// A fresh code; fails only when the operating system gives no random bytes.
Result<std::string> NewAccessCode();

// A seed for the variants of a new class, short enough to type again (40 bits).
Result<std::uint64_t> NewClassSeed();

CodeHash HashOfCode(std::string_view code);

// Compares every byte whatever the first difference, so that the time taken tells nothing.
bool SameHash(const CodeHash& a, const CodeHash& b);

}  // namespace meresszim
