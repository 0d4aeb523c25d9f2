#include "app/cli_experiment.h"

#include <ostream>

#include "app/command_line.h"
#include "datafile/file_ops.h"
#include "datafile/sta.h"
#include "model/definition.h"

namespace meresszim {

Result<ModelState> LoadExperiment(const std::optional<std::string>& path, char separator) {
  std::string text(BuiltInDefinitionText());
  if (path) {
    auto file = ReadDefinitionFile(*path);
    if (!file) return Error{file.error()};
    text = std::move(file).value();
  }
  auto definition = ParseDefinition(text);
  if (!definition) return Error{definition.error()};
  return LoadModelState(definition.value(), separator);
}

std::string ExperimentName(const std::optional<std::string>& path) {
  return path ? *path : "beépített kísérlet";
}

std::optional<std::string> SaveTextFile(const std::string& path, const std::string& text) {
  auto written = datafile::ReplaceFile(path, text, std::nullopt, false);
  if (!written.ok()) return "A fájl nem írható: " + path + " (" + written.failure().message + ")";
  return std::nullopt;
}

int FailCommand(std::ostream& err, const std::string& message, int status) {
  err << "meresszim: " << message << '\n';
  return status;
}

int OpenFailureStatus() {
  return StaLastFailure() == StaFailure::Locked ? kExitFailure : kExitBadInput;
}

int WriteFailureStatus() {
  return StaLastFailure() == StaFailure::BadArgument ? kExitBadInput : kExitFailure;
}

}  // namespace meresszim
