// The experiment definition's reader on any text, under both decimal separators: a definition
// or a refusal with a message, never a crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto definition = meresszim::ParseDefinition(text);
  if (!definition) return 0;
  for (char separator : {'.', ','}) {
    const auto model = meresszim::LoadModelState(definition.value(), separator);
    if (!model && model.error().empty()) __builtin_trap();
  }
  return 0;
}
