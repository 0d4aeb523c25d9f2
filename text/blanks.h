#pragma once
// The pieces of plain text that both the experiment definition and data files written as text
// have to look past: blanks around a value and the UTF-8 byte-order mark at the start.

#include <string_view>

namespace meresszim {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text without the blanks (spaces and tabs) at its two ends.
std::string_view TrimBlanks(std::string_view text);

// The text without a byte-order mark at its start.
std::string_view WithoutByteOrderMark(std::string_view text);

}  // namespace meresszim
