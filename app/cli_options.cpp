/*
 * Turns a command's arguments into an OptionSet and checks what was collected. A command calls
 * ReadCommandOptions first, which runs ReadOptions and either ends the command or lets it go on;
 * PlainCount and WholeOption then examine the filled set. Option values are kept as text, so a
 * malformed number is noticed only when WholeOption asks for it.
 */
#include "app/cli_options.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "app/cli_experiment.h"

namespace meresszim {

std::optional<std::string> OptionSet::Value(std::string_view name) const {
  const auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

Result<OptionSet> ReadOptions(const Arguments& args, std::vector<std::string_view> names) {
  OptionSet options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded) {
      options.plain.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (std::find(names.begin(), names.end(), arg) != names.end()) {
      if (i + 1 == args.size()) return Error{"A " + arg + " után hiányzik az értéke."};
      // The argument after the name is consumed whatever it looks like: with "--seed" among the
      // names, "--seed --help" stores "--help" as the seed's text and shows no help. emplace keeps
      // the first value and reports false for a repeated name.
      if (!options.values.emplace(arg, args[++i]).second) {
        return Error{"A " + arg + " kapcsolót csak egyszer lehet megadni."};
      }
    } else if (arg.rfind("--", 0) == 0) {
      return Error{"Ismeretlen kapcsoló: " + arg};
    } else {
      options.plain.push_back(arg);
    }
  }
  return options;
}

std::optional<Error> PlainCount(const OptionSet& options, std::size_t count,
                                std::string_view missing) {
  if (options.plain.size() < count) return Error{std::string(missing)};
  if (options.plain.size() > count) return Error{"Fölösleges argumentum: " + options.plain[count]};
  return std::nullopt;
}

std::optional<int> ReadCommandOptions(const Arguments& args, std::vector<std::string_view> names,
                                      const char* usage, std::ostream& out, std::ostream& err,
                                      OptionSet& options) {
  auto read = ReadOptions(args, std::move(names));
  if (!read) return FailCommand(err, read.error(), kExitBadInput);
  options = std::move(read).value();
  // Reached only when ReadOptions accepted every argument, so --help beside an unknown option
  // still ends in the error.
  if (!options.help) return std::nullopt;
  out << usage;
  return 0;
}

Result<long long> WholeNumber(std::string_view name, const std::string& text, long long min,
                              long long max) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" leaves stop before end and is
  // refused; "+5" and a leading space fail too. A number too large for long long sets error
  // instead of wrapping.
  if (text.empty() || error != std::errc() || stop != end || value < min || value > max) {
    return Error{"A " + std::string(name) + " értéke " + std::to_string(min) + " és " +
                 std::to_string(max) + " közötti egész szám legyen: " + text};
  }
  return value;
}

Result<std::optional<long long>> WholeOption(const OptionSet& options, std::string_view name,
                                             long long min, long long max) {
  const auto text = options.Value(name);
  if (!text) return std::optional<long long>{};
  auto value = WholeNumber(name, *text, min, max);
  if (!value) return Error{value.error()};
  return std::optional<long long>(value.value());
}

}  // namespace meresszim
