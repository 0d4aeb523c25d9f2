#pragma once
// The experiment definition: a table of texts keyed by whole-number ids ("id=text" lines), and
// the reading of it into a ModelState.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/model_state.h"
#include "model/result.h"

namespace meresszim {

class Definition {
 public:
  Definition() = default;
  explicit Definition(std::map<int, std::string> texts) : texts_(std::move(texts)) {}
  // The text stored under id, or nothing when the definition has no such id.
  std::optional<std::string_view> Text(int id) const;

 private:
  std::map<int, std::string> texts_;
};

// Parses the definition text; a line that is not "id=text", a comment or blank is refused.
Result<Definition> ParseDefinition(std::string_view text);

// The definition embedded into this build.
std::string_view BuiltInDefinitionText();

// Reads a definition file from disk (for --definition): a regular file of at most 1 MiB.
Result<std::string> ReadDefinitionFile(const std::string& path);

// Applies the three reading rules (whole number, number through ParseNumber, truth value) and
// refuses a definition that is not well-formed, naming the id.
Result<ModelState> LoadModelState(const Definition& definition, char decimalSeparator);

}  // namespace meresszim
