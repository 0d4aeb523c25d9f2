/*
 * Both functions return views into the caller's characters, which must outlive the result.
 */
#include "text/blanks.h"

namespace meresszim {

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // In " 12 " first is 1 and the last 2, giving length 2.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

}  // namespace meresszim
