/*
 * Loads the experiment a command works with, and holds the checks and failure messages the
 * commands share. A definition's text, from a file or built in, goes through ParseDefinition and
 * then LoadModelState, and the first error on the way is handed back with its message unchanged.
 * OutputThatIsAnInput only compares paths and prevents nothing by itself, so a command has to call
 * it before its first write. The status functions turn the kind of a data-file failure into the
 * command's exit status.
 */
#include "app/cli_experiment.h"

#include <filesystem>
#include <ostream>

#include "app/command_line.h"
#include "datafile/sta.h"
#include "model/definition.h"
#include "text/messages.h"

namespace meresszim {

Result<Definition> ReadExperimentDefinition(const std::optional<std::string>& path) {
  if (!path) return ParseDefinition(BuiltInDefinitionText());
  auto file = ReadDefinitionFile(*path);
  if (!file) return Error{file.error()};
  return ParseDefinition(file.value());
}

Result<ModelState> LoadExperiment(const std::optional<std::string>& path, char separator) {
  auto definition = ReadExperimentDefinition(path);
  if (!definition) return Error{definition.error()};
  return LoadModelState(definition.value(), separator);
}

std::string ExperimentName(const std::optional<std::string>& path) {
  return path ? *path : "beépített kísérlet";
}

std::optional<std::string> SaveTextFile(const std::string& path, const std::string& text) {
  // StaWriteWholeFile returns 0 on success. StaLastError tells of the last failure, so it is read
  // before another library call is made.
  if (StaWriteWholeFile(path.c_str(), text) != 0) {
    return "A fájl nem írható: " + path + " (" + StaLastError() + ")";
  }
  return std::nullopt;
}

// With 10 variables and 3 factors, K = 8 gives position 7, and 7 + 3 = 10 still fits; K = 9 is
// refused with the range 1 to 8. Just the upper end is tested here, so K has to arrive as 1 or
// more.
Result<std::int16_t> FactorColumns(std::optional<int> firstColumn, std::int16_t vars,
                                   std::int16_t factors) {
  const std::string counts = "A fájlban " + std::to_string(vars) + " változó van, a kísérletnek " +
                             std::to_string(factors) + " faktora";
  // The value given, named wherever it is refused.
  const std::string given =
      firstColumn ? "a --first-column értéke (" + std::to_string(*firstColumn) + ")" : "";
  // Tested first, because with fewer variables than factors no K would do, and the range named in
  // the later messages would end at 0 or below.
  if (vars < factors) {
    return Error{counts + (firstColumn ? ", így " + given + " nem segít" : "") +
                 ": a tervfájlban legalább annyi változónak kell lennie, ahány faktora "
                 "a kísérletnek."};
  }
  if (!firstColumn) {
    if (vars == factors) return std::int16_t{0};
    return Error{counts +
                 ": adja meg az első faktort tartalmazó változó sorszámát a --first-column "
                 "kapcsolóval (1 és " +
                 std::to_string(vars - factors + 1) + " között)."};
  }
  // Wide enough that the largest K the option takes cannot overflow.
  const std::int64_t first = std::int64_t{*firstColumn} - 1;
  if (first + factors > vars) {
    return Error{counts + ", így " + given + " 1 és " + std::to_string(vars - factors + 1) +
                 " között lehet."};
  }
  return static_cast<std::int16_t>(first);
}

namespace {

// Where a write to path lands: through its links, also those to a file not made yet, which
// weakly_canonical leaves as they are, with ".." resolved.
std::filesystem::path WritePlace(const std::string& path, std::error_code& error) {
  std::filesystem::path place = path;
  // The limit ends a chain of links that leads back to itself. A relative target is taken from the
  // link's own folder; an absolute one replaces the whole path, as the / operator does.
  for (int links = 0; links < 40 && std::filesystem::is_symlink(place, error); ++links)
    place = place.parent_path() / std::filesystem::read_symlink(place, error);
  return std::filesystem::weakly_canonical(place, error);
}

// The same file by device and inode; a file not made yet by its place, since a write there would
// make it.
bool SameFile(const std::string& input, const std::string& output) {
  std::error_code error;
  // An existing input cannot be the same file as an output not made yet, and equivalent then gives
  // false.
  if (std::filesystem::exists(input, error))
    return std::filesystem::equivalent(input, output, error);
  const auto place = WritePlace(input, error);
  // The second WritePlace call sets error anew, so the result of the first has to be tested before
  // it.
  return !error && place == WritePlace(output, error) && !error;
}

}  // namespace

std::optional<std::string> OutputThatIsAnInput(
    const std::vector<std::string>& outputs,
    const std::vector<std::optional<std::string>>& inputs) {
  for (const std::optional<std::string>& input : inputs) {
    for (const std::string& output : outputs) {
      if (input && SameFile(*input, output)) {
        return "A bemenet és a kimenet ugyanaz a fájl: " + *input;
      }
    }
  }
  return std::nullopt;
}

int FailCommand(std::ostream& err, const std::string& message, int status) {
  err << "meresszim: " << message << '\n';
  return status;
}

std::string BadData(const std::string& sentence) {
  return std::string(text::kBadDataTitle) + ": " + sentence;
}

int OpenFailureStatus(StaFailure kind) {
  return kind == StaFailure::Locked ? kExitFailure : kExitBadInput;
}

int WriteFailureStatus(StaFailure kind) {
  return kind == StaFailure::BadArgument ? kExitBadInput : kExitFailure;
}

}  // namespace meresszim
