#pragma once
// The options of every command, read alike: "--name VALUE" pairs, --help (or -h), plain arguments,
// and "--", after which every argument is plain, even one that begins with "-".

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "model/result.h"

namespace meresszim {

struct OptionSet {
  std::map<std::string, std::string, std::less<>> values;  // by option name, "--" included
  Arguments plain;
  bool help = false;

  std::optional<std::string> Value(std::string_view name) const;
};

// Reads args; each of `names` takes the argument after it as its value. Any other argument that
// begins with "--" before a "--" is refused, as is an option given twice.
Result<OptionSet> ReadOptions(const Arguments& args, std::vector<std::string_view> names);

// Nothing when options holds exactly `count` plain arguments; otherwise `missing` when there are
// fewer, or the first one too many, named.
std::optional<Error> PlainCount(const OptionSet& options, std::size_t count,
                                std::string_view missing);

// Reads the options of a command as ReadOptions does; with --help writes `usage` to out. Gives
// the exit status when the command ends here (0 after the help, 2 with one line on err for
// options refused), nothing when it goes on with `options`.
std::optional<int> ReadCommandOptions(const Arguments& args, std::vector<std::string_view> names,
                                      const char* usage, std::ostream& out, std::ostream& err,
                                      OptionSet& options);

// The largest seed that --seed takes (variant, series); 0 is the smallest.
constexpr long long kMaxSeed = 9223372036854775807LL;

// The largest --first-column (series, check, surface): the last variable a data file may have.
constexpr long long kMaxFirstColumn = 32767;

// `text`, the value given with the option `name`, as a whole number checked against [min, max].
Result<long long> WholeNumber(std::string_view name, const std::string& text, long long min,
                              long long max);

// The whole number given with the option `name`, checked against [min, max]; nothing when the
// option is not given.
Result<std::optional<long long>> WholeOption(const OptionSet& options, std::string_view name,
                                             long long min, long long max);

}  // namespace meresszim
