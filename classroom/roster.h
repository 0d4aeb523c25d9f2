#pragma once
// The class list: any data file the program reads, one case per student.

#include <string>
#include <vector>

#include "model/result.h"

namespace meresszim {

// The students' names, in the file's order: the variable "nev" (or "név", in any case) or,
// without one, the first variable that holds text. A file without such a variable, without
// cases, with a blank name or with a name twice is refused with a message.
Result<std::vector<std::string>> ReadRoster(const std::string& path);

}  // namespace meresszim
