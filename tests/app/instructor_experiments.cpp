#include "tests/app/instructor_experiments.h"

#include "model/definition.h"
#include "model/definition_writing.h"

namespace meresszim::testing {

ModelState BuiltInExperiment() {
  return LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), '.').value();
}

std::string WriteDefinition(const TempFolder& folder, const std::string& name,
                            const ModelState& state) {
  const std::string path = folder.File(name);
  WriteBytes(path, DefinitionText(state, "a teszt kísérlete"));
  return path;
}

}  // namespace meresszim::testing
