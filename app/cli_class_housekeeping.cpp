// meresszim class add|code: late students and new codes, after `class new`.

#include <ostream>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "classroom/class_folder.h"
#include "classroom/class_housekeeping.h"
#include "classroom/sqlite_store.h"
#include "model/definition.h"

namespace meresszim {
namespace {

// Adds late students to an existing class and replaces access codes. Both commands check their
// arguments, let AddLateStudents or RenewCode do the work, and pass the result to Finish, which
// turns it into a message and an exit status. Adding students also needs the base experiment,
// which ClassBase rebuilds from the definition stored in the class database.
constexpr const char* kUsage =
    "Használat:\n"
    "  meresszim class add MAPPA --roster FÁJL\n"
    "  meresszim class code MAPPA NÉV|--instructor\n"
    "add: a névsor diákjai késve csatlakoznak: mindegyik saját változatot és belépési kódot kap,\n"
    "mintha a class new névsorának végén álltak volna (a többiek változata nem változik).\n"
    "A kódjuk a kiosztas.csv végére kerül.\n"
    "code: új belépési kód a NÉV nevű diáknak (a kiosztas.csv sorában), --instructor: az\n"
    "oktatónak (a tanar-kod.txt fájlban). A régi kód azonnal érvényét veszti, a futó\n"
    "kiszolgálónál is.\n"
    "Ismeretlen vagy már meglévő név esetén a parancs semmit sem változtat.\n";

int Finish(const std::optional<ClassFailure>& failure, const std::string& folder,
           const char* written, std::ostream& out, std::ostream& err) {
  // An empty failure means success. Otherwise badInput picks the status, and the file is not
  // reported as written.
  if (failure) {
    return FailCommand(err, failure->message, failure->badInput ? kExitBadInput : kExitFailure);
  }
  out << "Megírva: " << ClassFile(folder, written) << '\n';
  return 0;
}

// The class's base experiment, read from the database as `class new` read it from its file.
Result<ModelState> ClassBase(const std::string& folder) {
  auto store = OpenSqliteClass(ClassFile(folder, kClassDatabaseName), false);
  if (!store) return Error{store.error()};
  const auto info = store.value()->Info();
  if (!info) return Error{info.error()};
  const auto definition = ParseDefinition(info.value().baseDefinition);
  if (!definition) return Error{definition.error()};
  // The separator is the user's setting, the same one `class new` passes to LoadExperiment, so the
  // late students' variants start from a model loaded in the same way.
  return LoadModelState(definition.value(), CommandLineDecimalSeparator());
}

}  // namespace

int RunClassAddCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--roster"}, kUsage, out, err, options))
    return *status;
  const auto roster = options.Value("--roster");
  if (!roster || options.plain.size() != 1) {
    return FailCommand(err, "Egy mappát és a --roster névsort kell megadni.", kExitBadInput);
  }
  const std::string& folder = options.plain.front();
  const std::vector<std::string> classFiles = ClassFolderFiles(folder);
  // The command writes into the class folder, so a roster that is itself one of the class's files
  // is refused before anything is opened or changed. Otherwise the input could be altered by the
  // very run that reads it.
  if (auto same = OutputThatIsAnInput(classFiles, {roster})) {
    return FailCommand(err, *same, kExitBadInput);
  }
  const auto base = ClassBase(folder);
  if (!base) return FailCommand(err, base.error(), kExitBadInput);
  // The work is done while Finish's arguments are evaluated, so its outcome is known before the
  // file name is printed.
  return Finish(AddLateStudents(folder, *roster, base.value()), folder, kHandoutName, out, err);
}

int RunClassCodeCommand(const Arguments& given, std::ostream& out, std::ostream& err) {
  Arguments args;
  bool instructor = false;
  // --instructor stands alone without a value, so it is filtered out here and the remaining
  // arguments go to ReadCommandOptions, which is given no options to accept.
  for (const std::string& arg : given) {
    (arg == "--instructor" ? instructor = true : (args.push_back(arg), true));
  }
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {}, kUsage, out, err, options)) return *status;
  // The flag takes the place of the name: a folder alone is right with it, a folder and a name
  // without it. Giving both a name and --instructor leaves two plain arguments and is refused.
  if (options.plain.size() != (instructor ? 1u : 2u)) {
    return FailCommand(err,
                       "Egy mappát és egy diák nevét vagy az --instructor kapcsolót kell megadni.",
                       kExitBadInput);
  }
  const std::string& folder = options.plain.front();
  // nullopt stands for the instructor. plain[1] exists in the other case because the count was
  // checked above.
  const std::optional<std::string> student =
      instructor ? std::nullopt : std::optional<std::string>(options.plain[1]);
  // The reported file depends on the same flag as the student, so the message names the file in
  // which the user will find the new code.
  return Finish(RenewCode(folder, student), folder, instructor ? kInstructorCodeName : kHandoutName,
                out, err);
}

}  // namespace meresszim
