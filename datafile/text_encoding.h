#pragma once
// Text in memory is UTF-8 whatever a file holds; a .csv file may hold Windows-1250 instead, as a
// Hungarian spreadsheet writes it, or UTF-16.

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

// Between UTF-8 and the code page that iconv knows by `encoding` ("WINDOWS-1252"), as a
// statistics package's file declares it.
std::optional<std::string> CodePageToUtf8(std::string_view bytes, const std::string& encoding);
std::optional<std::string> Utf8ToCodePage(std::string_view text, const std::string& encoding);

// UTF-16 in the given byte order, as spreadsheets write "Unicode text". A byte-order mark is a
// character like any other here: it becomes the UTF-8 one and back, so that a text converted
// there and back keeps every byte. Nothing for an odd length or a lone surrogate.
enum class ByteOrder { LittleEndian, BigEndian };
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, ByteOrder order);
std::optional<std::string> Utf8ToUtf16(std::string_view text, ByteOrder order);

// The longest start of `text` that ends between two UTF-8 characters and has at most maxBytes
// bytes.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace meresszim::datafile
