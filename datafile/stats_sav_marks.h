#pragma once
// What a .sav file written by the library's writer says of itself, set after the writer made it:
// the product that wrote it, in the header, and the code page of its text, in the dictionary.

#include <cstdint>
#include <string>

namespace meresszim::datafile {

// The code page of Hungarian Windows, the text of a file that is not UTF-8.
inline constexpr std::int32_t kWindows1250CodePage = 1250;

// Sets the code page in the machine information record of a little-endian .sav dictionary, as
// the writer makes one; false when the bytes hold no such record.
bool MarkSavCodePage(std::string& bytes, std::int32_t codePage);
// Names this program and its version as the product that wrote the file, in place of the
// writer's own name; false when the bytes are too few for a header.
bool MarkSavProduct(std::string& bytes);

}  // namespace meresszim::datafile
