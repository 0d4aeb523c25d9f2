#pragma once
// The extension of a file's name, as the commands compare it: in lower case, with its dot.

#include <string>

namespace meresszim {

// ".csv" for "Terv.CSV"; empty for a name without an extension.
std::string LowerCaseExtension(const std::string& path);

}  // namespace meresszim
