/*
 * Lets extensions be compared whatever their case, by cutting them off with std::filesystem and
 * lowering them byte by byte.
 */
#include "app/file_extension.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace meresszim {

std::string LowerCaseExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative values.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace meresszim
