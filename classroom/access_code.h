#pragma once
// The access codes of a class: 128 random bits from the operating system, written in base64url
// (22 characters), kept only as their SHA-256 hash, which the class database is searched by
// (the time of that search tells nothing of a code of 128 random bits).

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

}  // namespace meresszim
