/*
 * Gives a test its experiment, the built-in definition when the fixture name is empty; a loading
 * error fails the test and returns a default ModelState.
 */
#include "tests/ui/design_file.h"

#include <gtest/gtest.h>

#include "model/definition.h"
#include "tests/ui/window_driver.h"

namespace meresszim::testing {

ModelState TestExperiment(const std::string& fixture) {
  Result<ModelState> model =
      fixture.empty() ? LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.')
                      : FixtureExperiment(fixture)('.');
  if (!model) {
    ADD_FAILURE() << model.error();
    return {};
  }
  return std::move(model).value();
}

}  // namespace meresszim::testing
