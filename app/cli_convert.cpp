// meresszim convert [--csv-dialect comma|semicolon|tab] IN OUT: a data file written again in the
// format of OUT's extension, with its names, their order, its values, its blank cells and its
// text cells (a format without text cells refuses them).

#include <optional>
#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "datafile/file_formats.h"
#include "datafile/sta.h"
#include "model/result.h"

namespace meresszim {
namespace {

const std::string kUsage =
    "Használat: meresszim convert [--csv-dialect comma|semicolon|tab] BE KI\n"
    "A BE adatfájl (" +
    StaExtensionList() +
    ") változóit és eseteit a KI fájlba\n"
    "írja, a KI kiterjesztése szerinti formátumban (" +
    StaNewFileExtensionList() +
    ",\n"
    "kis- vagy nagybetűvel); más kiterjesztésű vagy kiterjesztés nélküli névnél .sta formátumban.\n"
    "Más program formátumának kiterjesztésével (.ods, .xls, .json...) és .txt-vel nem készül "
    "fájl;\n"
    "a .txt BE fájlt a program tagolt szövegként olvassa, mint a .csv fájlt.\n"
    "Egy .csv BE fájl tagolását, tizedesjelét, sorvégeit és kódolását a KI .csv fájl megtartja;\n"
    "más BE fájlból a KI a számformátum beállítása szerint készül: tizedesvesszőnél\n"
    "pontosvesszővel tagolva, különben vesszővel és tizedesponttal.\n"
    "--csv-dialect comma: vessző és tizedespont; semicolon: pontosvessző és tizedesvessző;\n"
    "tab: tabulátor és a beállítás szerinti tizedesjel.\n"
    "Szöveges cellát a .sta formátum nem tárol: ilyen fájlból nem készül .sta fájl.\n"
    "Egy már létező KI fájlt csak a kész új fájl vált fel.\n";

struct ConvertRequest {
  std::optional<StaCsvDialect> dialect;
  std::vector<std::string> files;
};

std::optional<StaCsvDialect> NamedDialect(const std::string& name) {
  if (name == "comma") return StaCsvDialect{',', '.'};
  if (name == "semicolon") return StaCsvDialect{';', ','};
  if (name == "tab") return StaCsvDialect{'\t', CommandLineDecimalSeparator()};
  return std::nullopt;
}

Result<ConvertRequest> ReadRequest(const OptionSet& options) {
  constexpr const char* kTwoNames = "Két fájl nevét kell megadni: a bemenetét és a kimenetét.";
  if (auto error = PlainCount(options, 2, kTwoNames)) return *error;
  // An empty name is no name: the library's refusal of it would be told of the other file.
  if (options.plain[0].empty() || options.plain[1].empty()) return Error{kTwoNames};
  ConvertRequest request{std::nullopt, options.plain};
  if (const auto name = options.Value("--csv-dialect")) {
    request.dialect = NamedDialect(*name);
    if (!request.dialect)
      return Error{"A --csv-dialect értéke comma, semicolon vagy tab lehet: " + *name};
  }
  return request;
}

// The file a refused write is told of: a refusal for what the file holds (a text cell the format
// cannot keep, too many cells) is the input's, any other failure the output's.
const std::string& FileAtFault(const std::string& input, const std::string& output) {
  return StaLastFailure() == StaFailure::BadArgument ? input : output;
}

}  // namespace

int RunConvertCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--csv-dialect"}, kUsage.c_str(), out, err, options))
    return *status;
  const Result<ConvertRequest> request = ReadRequest(options);
  if (!request) return FailCommand(err, request.error(), kExitBadInput);
  const std::string& input = request.value().files[0];
  const std::string& output = request.value().files[1];
  if (auto same = OutputThatIsAnInput({output}, {input})) {
    return FailCommand(err, *same, kExitBadInput);
  }
  // The output's name is its own fault, told before the input is read.
  if (auto refusal = StaNewFileRefusal(output)) {
    return FailCommand(err, output + ": " + *refusal, kExitBadInput);
  }
  UseNumberSettingsForCsv();
  const StaHandle file = StaOpenFile(input.c_str());
  if (file == 0) return FailCommand(err, input + ": " + StaLastError(), OpenFailureStatus());
  const bool written = StaSaveFileAs(file, output.c_str(), request.value().dialect) == 0;
  const std::string reason = FileAtFault(input, output) + ": " + StaLastError();
  const int status = WriteFailureStatus();
  const std::int16_t vars = StaGetNVars(file);
  const std::int32_t cases = StaGetNCases(file);
  StaCloseFile(file);
  if (!written) return FailCommand(err, reason, status);
  out << output << ": " << vars << " változó, " << cases << " eset.\n";
  return 0;
}

}  // namespace meresszim
