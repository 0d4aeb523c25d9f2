#pragma once
// Text put into XML or HTML markup, as element content or an attribute's value.

#include <string>
#include <string_view>

namespace meresszim {

// Appends text with &, <, >, " escaped; a carriage return becomes a reference, since XML would
// read it back as a line feed.
void AppendMarkupEscaped(std::string& out, std::string_view text);

}  // namespace meresszim
