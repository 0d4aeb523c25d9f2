/*
 * Backs the instructor's command tests: a test takes the built-in ModelState, changes some fields,
 * has it written as definition text and passes the returned path after --definition.
 */
#include "tests/app/instructor_experiments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/definition.h"
#include "model/definition_writing.h"
#include "tests/app/command_run.h"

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

void ExpectRefusedWithOneLine(const Arguments& args) {
  const CommandRun run = RunCommand(args);
  // The arguments are printed on failure, since callers run this in a loop.
  EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, ::testing::MatchesRegex("meresszim: [^\n]+\n"));
}

}  // namespace meresszim::testing
