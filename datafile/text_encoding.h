#pragma once
// Text in memory is UTF-8 whatever a file holds; a .csv file may hold Windows-1250 instead, as a
// Hungarian spreadsheet writes it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace meresszim::datafile {

bool IsUtf8(std::string_view bytes);

// Through the C library's iconv; nothing when a byte or a character has no counterpart.
// Whether every byte is a Windows-1250 character.
bool IsWindows1250(std::string_view bytes);
std::optional<std::string> Windows1250ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToWindows1250(std::string_view text);

// The longest start of `text` that ends between two UTF-8 characters and has at most maxBytes
// bytes.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace meresszim::datafile
