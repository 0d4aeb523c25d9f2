// meresszim convert IN OUT: a data file written again in the format of OUT's extension, with its
// names, their order, its values and its blank cells.

#include <filesystem>
#include <ostream>

#include "app/cli_experiment.h"
#include "app/command_line.h"
#include "datafile/sta.h"

namespace meresszim {
namespace {

constexpr const char* kUsage =
    "Használat: meresszim convert BE KI\n"
    "A BE adatfájl (.sta vagy .csv) változóit és eseteit a KI fájlba írja, a KI kiterjesztése\n"
    "szerinti formátumban: .csv esetén vesszővel tagolt szövegként, tizedesponttal, minden más\n"
    "névnél .sta formátumban. Egy már létező KI fájlt csak a kész új fájl vált fel.\n";

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return std::filesystem::equivalent(a, b, ignored);
}

}  // namespace

int RunConvertCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() != 2) {
    return FailCommand(err, "Két fájl nevét kell megadni: a bemenetét és a kimenetét.",
                       kExitBadInput);
  }
  const std::string& input = args[0];
  const std::string& output = args[1];
  if (SameFile(input, output)) {
    return FailCommand(err, "A bemenet és a kimenet ugyanaz a fájl: " + input, kExitBadInput);
  }
  const StaHandle file = StaOpenFile(input.c_str());
  if (file == 0) return FailCommand(err, input + ": " + StaLastError(), OpenFailureStatus());
  const bool written = StaSaveFileAs(file, output.c_str()) == 0;
  const std::string reason = StaLastError();
  const int status = WriteFailureStatus();
  const std::int16_t vars = StaGetNVars(file);
  const std::int32_t cases = StaGetNCases(file);
  StaCloseFile(file);
  if (!written) return FailCommand(err, output + ": " + reason, status);
  out << output << ": " << vars << " változó, " << cases << " eset.\n";
  return 0;
}

}  // namespace meresszim
