#pragma once
// What every command of the command line shares: the experiment it works with and the way it
// reports a failure.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "datafile/sta.h"
#include "model/definition.h"
#include "model/model_state.h"
#include "model/result.h"

namespace meresszim {

// The definition file at `path`, or the built-in definition when no path is given, parsed.
Result<Definition> ReadExperimentDefinition(const std::optional<std::string>& path);

// The experiment of the definition file at `path`, or the built-in one when no path is given.
Result<ModelState> LoadExperiment(const std::optional<std::string>& path, char separator);

// How the commands name the experiment: the definition file's path, or the built-in one.
std::string ExperimentName(const std::optional<std::string>& path);

// Makes `text` the content of the file at path, all or nothing; the error message otherwise.
std::optional<std::string> SaveTextFile(const std::string& path, const std::string& text);

// The 0-based position of the first of `factors` consecutive factor variables among the first
// `vars` variables of a data file: from --first-column K (counted from 1), or 0 when the file
// holds exactly the factors. The message says what to give otherwise.
Result<std::int16_t> FactorColumns(std::optional<int> firstColumn, std::int16_t vars,
                                   std::int16_t factors);

// A command never writes over one of its own inputs: the message when one of `outputs` is the
// same file as one of `inputs` (by device and inode, so that a link or another spelling of the
// name is caught as well; an input not made yet by its place), nothing otherwise. Inputs not given
// are passed over.
std::optional<std::string> OutputThatIsAnInput(
    const std::vector<std::string>& outputs, const std::vector<std::optional<std::string>>& inputs);

// Writes "meresszim: message" as one line to err and returns status. A message begins with a
// capital; so does what follows a file's name or a title and a colon, which is a sentence of its
// own ("terv.csv: A fájl ...", "Hibás adat: Az ..."); inside a sentence a colon goes on in lower
// case ("Ismeretlen kapcsoló: --fast").
int FailCommand(std::ostream& err, const std::string& message, int status);

// "Hibás adat: sentence", under the title of the window's box for the same fault.
std::string BadData(const std::string& sentence);

// The exit status after the data-file library refused to open a file (a locked file is sound
// input that could not be worked on; anything else is a file that cannot serve as input), and
// after it failed to write one (a write refused for its arguments is bad input). `kind` is that of
// the failure, the handle API's last one unless given.
int OpenFailureStatus(StaFailure kind = StaLastFailure());
int WriteFailureStatus(StaFailure kind = StaLastFailure());

}  // namespace meresszim
