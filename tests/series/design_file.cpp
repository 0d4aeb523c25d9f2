/*
 * Turns a fixture's name into a parsed definition and then a loaded experiment, each step passing
 * an error up as a Result until the last one records it as a test failure.
 */
#include "tests/series/design_file.h"

#include <gtest/gtest.h>

#include "model/definition.h"

namespace meresszim::testing {

Result<Definition> ReadFixtureDefinition(const std::string& fixture) {
  const std::filesystem::path folder(MERESSZIM_SOURCE_DIR);
  std::filesystem::path path = folder / "tests/ui/fixtures" / fixture;
  // A name found in both folders means the one under tests/ui/fixtures.
  if (!std::filesystem::exists(path)) path = folder / "tests/fixtures" / fixture;
  Result<std::string> text = ReadDefinitionFile(path.string());
  if (!text) return Error{text.error()};
  return ParseDefinition(text.value());
}

Result<ModelState> LoadFixtureExperiment(const std::string& fixture, char separator) {
  Result<Definition> definition = ReadFixtureDefinition(fixture);
  if (!definition) return Error{definition.error()};
  return LoadModelState(definition.value(), separator);
}

ModelState TestExperiment(const std::string& fixture) {
  Result<ModelState> model =
      fixture.empty() ? LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.')
                      : LoadFixtureExperiment(fixture, '.');
  if (!model) {
    // Does not end the test: the caller carries on with a default ModelState.
    ADD_FAILURE() << model.error();
    return {};
  }
  return std::move(model).value();
}

}  // namespace meresszim::testing
