#pragma once
// The code page that a .sav file declares for its text.

#include <cstdint>
#include <string>

namespace meresszim::datafile {

// The code page of Hungarian Windows, the text of a file that is not UTF-8.
inline constexpr std::int32_t kWindows1250CodePage = 1250;

// Sets the code page in the machine information record of a little-endian .sav dictionary, as
// the writer makes one; false when the bytes hold no such record.
bool MarkSavCodePage(std::string& bytes, std::int32_t codePage);

}  // namespace meresszim::datafile
