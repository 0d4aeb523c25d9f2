/*
 * Copies text byte by byte and swaps five characters for references; the bytes of a multi-byte
 * UTF-8 character match no case and pass through unchanged.
 */
#include "text/markup.h"

namespace meresszim {

void AppendMarkupEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace meresszim
