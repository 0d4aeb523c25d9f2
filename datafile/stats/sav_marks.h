#pragma once
// What a .sav file says of itself besides its variables and cases: the product that wrote it, in
// the header, the code page of its text and the layout of its cases, in the dictionary. The
// reader learns the code page and checks the cases' end here; a rewrite sets the product and the
// code page after the library's writer has made the file.

#include <cstdint>
#include <optional>
#include <string>

namespace meresszim::datafile {

// The code page that the machine information record of a .sav dictionary declares, if the
// dictionary holds one where the writers put it.
std::optional<std::int32_t> SavCodePage(const std::string& bytes);
// Sets the code page in that record; false when the bytes hold no such record.
bool MarkSavCodePage(std::string& bytes, std::int32_t codePage);
// False for an uncompressed .sav file that says -1 cases and whose data ends inside a case,
// which the parser would drop unseen; true for any other file.
bool SavDataEndsBetweenCases(const std::string& bytes);
// Names this program and its version as the product that wrote the file, in place of the
// writer's own name; false when the bytes are too few for a header.
bool MarkSavProduct(std::string& bytes);

}  // namespace meresszim::datafile
