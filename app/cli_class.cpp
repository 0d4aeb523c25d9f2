// meresszim class new|serve|definition ...: class mode, in which every student's experiment stays
// with the instructor and every measurement is logged by the class server.

#include <pthread.h>
#include <signal.h>

#include <climits>
#include <ostream>
#include <thread>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/command_line.h"
#include "classroom/class_folder.h"
#include "classroom/class_server.h"
#include "classroom/sqlite_store.h"
#include "model/definition.h"

namespace meresszim {
namespace {

// Runs the subcommands that create a class, serve it, print one student's definition and reveal
// the solutions, and hands the others on. RunClassCommand picks the subcommand by the first
// argument: report, check, add and code go to functions that read their own options, and the rest
// are looked up in a table that pairs a handler with the options it accepts. Creating a class
// gathers and validates its whole request before CreateClass is called. Serving blocks the stop
// signals first, then opens the server, starts the waiting thread and stays in Run. Handlers
// return the exit status and write errors through FailCommand.
constexpr const char* kUsage =
    "Használat:\n"
    "  meresszim class new MAPPA --roster FÁJL [--definition FÁJL] [--budget N] [--seed N]\n"
    "                      [--goal max|min]\n"
    "  meresszim class serve MAPPA [--listen GÉP:PORT] [--tls-cert FÁJL --tls-key FÁJL]\n"
    "  meresszim class definition MAPPA NÉV\n"
    "  meresszim class reveal MAPPA\n"
    "  meresszim class add MAPPA --roster FÁJL\n"
    "  meresszim class code MAPPA NÉV|--instructor\n"
    "  meresszim class check MAPPA FÁJL|MAPPA... [--csv] [--first-column K]\n"
    "  meresszim class report MAPPA [--out FÁJL] [--pictures MAPPA]\n"
    "new: új osztály a MAPPA mappában (nem létezhet még). A névsor bármely adatfájl, amelyet a\n"
    "program olvas: egy eset egy diák, a neve a nev (név) változóban, ennek híján az első\n"
    "szöveges változóban. Minden diák a kísérlet (alapértelmezés: a beépített) egy saját\n"
    "változatát kapja a variant parancs szabályai szerint (a k-adik diáké az N + k - 1 magból),\n"
    "és egy belépési kódot. A kódok a kiosztas.csv (nev,kod), az oktatóé a tanar-kod.txt\n"
    "fájlba kerülnek; mindkettőt csak a tulajdonosuk olvashatja. --budget N: diákonként\n"
    "legfeljebb N mérés. --goal: a legnagyobb (max, alapértelmezés) vagy a legkisebb (min)\n"
    "eredmény a cél; ehhez méri a report a diákok legjobb eredményét.\n"
    "serve: az osztály kiszolgálása (alapértelmezés: 127.0.0.1:8080); a diákok a lap címét\n"
    "?code=KÓD végződéssel nyitják meg. Ctrl-C vagy SIGTERM állítja le.\n"
    "definition: a NÉV nevű diák kísérletleírása.\n"
    "reveal: a megoldás megmutatása: ezután a GET /api/answer minden diáknak a saját\n"
    "változata legnagyobb és legkisebb értékét adja a helyével (a futó kiszolgálónak is).\n"
    "check: a beadott adatfájlok igazolása a naplóból (class check --help).\n"
    "add, code: késve érkező diákok, új belépési kód (class add --help).\n"
    "report: diákonként a legjobb eredmény és a változat optimuma (class report --help).\n";

// The lower end of --budget is 1, so 0 is refused and does not mean a class without a limit.
// Leaving the option out passes an empty budget on.
constexpr long long kMaxBudget = 1000000000;

// Gives the text of the definition, while LoadExperiment gives the model built from the same path.
// NewClass carries both, so the two calls must be given the same path.
Result<std::string> DefinitionTextOf(const std::optional<std::string>& path) {
  if (!path) return std::string(BuiltInDefinitionText());
  return ReadDefinitionFile(*path);
}

// The goal is a sign: 1 for the largest result, which is also the default, and -1 for the
// smallest. The comparison is exact, so "MAX" is refused.
Result<int> GoalOption(const OptionSet& options) {
  const auto goal = options.Value("--goal");
  if (!goal || *goal == "max") return 1;
  if (*goal == "min") return -1;
  return Error{"A --goal értéke max vagy min lehet: " + *goal};
}

int NewClassCommand(const OptionSet& options, std::ostream& out, std::ostream& err) {
  const auto roster = options.Value("--roster");
  // One message serves both the missing roster and the wrong number of plain arguments, since the
  // user has to supply the two together.
  constexpr const char* kNeeded = "Egy mappát és a --roster névsort kell megadni.";
  if (!roster) return FailCommand(err, kNeeded, kExitBadInput);
  if (auto error = PlainCount(options, 1, kNeeded)) {
    return FailCommand(err, error->message, kExitBadInput);
  }
  const auto budget = WholeOption(options, "--budget", 1, kMaxBudget);
  if (!budget) return FailCommand(err, budget.error(), kExitBadInput);
  // Room for the seeds of the largest class a data file can list.
  const auto seed = WholeOption(options, "--seed", 0, kMaxSeed - INT32_MAX);
  if (!seed) return FailCommand(err, seed.error(), kExitBadInput);
  const auto goal = GoalOption(options);
  if (!goal) return FailCommand(err, goal.error(), kExitBadInput);
  const auto definitionPath = options.Value("--definition");
  const auto text = DefinitionTextOf(definitionPath);
  if (!text) return FailCommand(err, text.error(), kExitBadInput);
  const auto base = LoadExperiment(definitionPath, CommandLineDecimalSeparator());
  if (!base) return FailCommand(err, base.error(), kExitBadInput);
  // The values are matched to the fields of NewClass by position, so a field added or moved there
  // must be moved here too. The 0 is the seed, which the branches below always replace before
  // CreateClass sees it.
  NewClass request{
      options.plain.front(), *roster, ExperimentName(definitionPath), text.value(), base.value(),
      budget.value(),        0,       CommandLineCsvDialect(),        goal.value()};
  // This asks whether the option was given, not whether it is nonzero: --seed 0 is a valid fixed
  // seed and does not cause a fresh one to be drawn.
  if (seed.value()) {
    request.seed = static_cast<std::uint64_t>(*seed.value());
  } else {
    const auto fresh = NewClassSeed();
    if (!fresh) return FailCommand(err, fresh.error(), kExitFailure);
    request.seed = fresh.value();
  }
  // A returned value means failure. Its badInput flag separates what the user can correct in the
  // input from a failure of the work itself, and the two get different exit statuses.
  if (auto failure = CreateClass(request)) {
    return FailCommand(err, failure->message, failure->badInput ? kExitBadInput : kExitFailure);
  }
  // A drawn seed is shown because the user has no other way to learn it from this command's
  // output. It is printed after CreateClass, so a failed command does not announce a seed for a
  // class that was not made.
  if (!seed.value()) out << "Véletlenszám-mag: " << request.seed << '\n';
  out << "Megírva: " << ClassFile(request.folder, kHandoutName) << '\n'
      << "Megírva: " << ClassFile(request.folder, kInstructorCodeName) << '\n';
  return 0;
}

// "HOST:PORT", "[::1]:PORT"; port 0 takes any free port.
std::optional<std::string> ReadListen(const std::string& text, ServeOptions& serve) {
  // The last colon is the separator, since an IPv6 host has colons of its own: "[::1]:8080" splits
  // into "[::1]" and "8080". A colon in first place, as in ":8080", means an empty host and is
  // refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    return "A --listen értéke GÉP:PORT alakú legyen: " + text;
  }
  std::string host = text.substr(0, colon);
  // The brackets only set the address apart from the port, so "[::1]" becomes "::1". A bare "[]"
  // is too short to be stripped and stays as it is.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const auto port = WholeNumber("--listen", text.substr(colon + 1), 0, 65535);
  if (!port) return port.error();
  // serve is changed only once both parts have been accepted, so a refused text leaves its earlier
  // values alone. The function returns the error message, and nullopt means success.
  serve.host = host;
  serve.port = static_cast<int>(port.value());
  return std::nullopt;
}

// Stops the server at SIGINT or SIGTERM. The signals are blocked in every thread, so that the
// waiting thread alone takes them.
class StopOnSignal {
 public:
  StopOnSignal() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    // This sets the mask of the calling thread, and threads started later from it inherit the
    // mask. A blocked SIGINT or SIGTERM stays pending instead of ending the process, so one that
    // arrives before Watch is still taken by sigwait.
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }
  ~StopOnSignal() {
    if (thread_.joinable()) {
      pthread_kill(thread_.native_handle(), SIGTERM);
      thread_.join();
    }
  }
  void Watch(ClassServer& server) {
    // Call Watch once per object: assigning to a std::thread that is still joinable ends the
    // program.
    thread_ = std::thread([this, &server] {
      int signal = 0;
      sigwait(&signals_, &signal);
      // Stop runs in an ordinary thread after sigwait has returned, not inside a signal handler,
      // so it is not held to the few functions a handler may call.
      server.Stop();
    });
  }

 private:
  sigset_t signals_;
  std::thread thread_;
};

int ServeCommand(const OptionSet& options, std::ostream& out, std::ostream& err) {
  if (auto error = PlainCount(options, 1, "Egy mappát kell megadni.")) {
    return FailCommand(err, error->message, kExitBadInput);
  }
  ServeOptions serve;
  serve.folder = options.plain.front();
  serve.webFolder = DefaultWebFolder();
  serve.tlsCert = options.Value("--tls-cert");
  serve.tlsKey = options.Value("--tls-key");
  if (const auto listen = options.Value("--listen")) {
    if (auto error = ReadListen(*listen, serve)) return FailCommand(err, *error, kExitBadInput);
  }
  // Has to come before ClassServer::Open: a thread started while the signals were still unblocked
  // could receive one itself, and the default action would then end the process without a call to
  // Stop.
  StopOnSignal stop;
  std::optional<ServeFailure> failure;
  const auto server = ClassServer::Open(serve, failure);
  // failure is read only when no server came back, and it is dereferenced without a test, so Open
  // must fill it whenever it returns null.
  if (!server) {
    return FailCommand(err, failure->message, failure->badInput ? kExitBadInput : kExitFailure);
  }
  // std::endl flushes the address now. Run then holds this thread for as long as the server works,
  // and buffered text could stay unseen all that time.
  out << "A lap címe: " << server->Address() << std::endl;
  stop.Watch(*server);
  server->Run();
  out << "Az osztály kiszolgálása leállt." << std::endl;
  return 0;
}

int RevealCommand(const OptionSet& options, std::ostream& out, std::ostream& err) {
  if (options.plain.size() != 1) return FailCommand(err, "Egy mappát kell megadni.", kExitBadInput);
  auto store = OpenSqliteClass(ClassFile(options.plain[0], kClassDatabaseName), false);
  if (!store) return FailCommand(err, store.error(), kExitBadInput);
  // The change goes into the class database and not to a server process, so the command works
  // whether or not one is running.
  if (auto error = store.value()->SetRevealed(true)) {
    return FailCommand(err, error->message, kExitFailure);
  }
  out << "A diákok mostantól látják a saját megoldásukat.\n";
  return 0;
}

int DefinitionCommand(const OptionSet& options, std::ostream& out, std::ostream& err) {
  if (auto error = PlainCount(options, 2, "Egy mappát és egy diák nevét kell megadni.")) {
    return FailCommand(err, error->message, kExitBadInput);
  }
  const std::string& name = options.plain[1];
  auto store = OpenSqliteClass(ClassFile(options.plain[0], kClassDatabaseName), false);
  if (!store) return FailCommand(err, store.error(), kExitBadInput);
  const auto students = store.value()->Students();
  // A database that does not open counts as a wrong folder, hence bad input. One that opens but
  // cannot list its students counts as a failure of the work.
  if (!students) return FailCommand(err, students.error(), kExitFailure);
  for (const StudentRecord& student : students.value()) {
    if (student.name == name) {
      // The names must agree byte for byte. The definition is written with nothing before or after
      // it, so the output can be redirected straight into a definition file.
      out << student.definition;
      return 0;
    }
  }
  return FailCommand(err, "Nincs ilyen nevű diák az osztályban: " + name, kExitBadInput);
}

// options lists the names ReadCommandOptions accepts for this subcommand, so a new option has to
// be added here as well as in the handler that reads it.
struct Subcommand {
  const char* name;
  std::vector<std::string_view> options;
  int (*run)(const OptionSet& options, std::ostream& out, std::ostream& err);
};

}  // namespace

int RunClassCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  static const Subcommand kSubcommands[] = {
      {"new", {"--roster", "--definition", "--budget", "--seed", "--goal"}, NewClassCommand},
      {"serve", {"--listen", "--tls-cert", "--tls-key"}, ServeCommand},
      {"definition", {}, DefinitionCommand},
      {"reveal", {}, RevealCommand},
  };
  // Help that was asked for goes to out with status 0. A missing subcommand gets the same text on
  // err with the bad input status, so a script notices the mistake.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? kExitBadInput : 0;
  }
  // These four are not in the table, because their functions take raw arguments and call
  // ReadCommandOptions or its like themselves. The subcommand's name is cut off first.
  if (args[0] == "report")
    return RunClassReportCommand(Arguments(args.begin() + 1, args.end()), out, err);
  if (args[0] == "check")
    return RunClassCheckCommand(Arguments(args.begin() + 1, args.end()), out, err);
  if (args[0] == "add")
    return RunClassAddCommand(Arguments(args.begin() + 1, args.end()), out, err);
  if (args[0] == "code")
    return RunClassCodeCommand(Arguments(args.begin() + 1, args.end()), out, err);
  for (const Subcommand& sub : kSubcommands) {
    if (args[0] != sub.name) continue;
    OptionSet options;
    // A status here means the command is already over, and the handler must not run. An empty one
    // means options has been filled.
    if (auto status = ReadCommandOptions(Arguments(args.begin() + 1, args.end()), sub.options,
                                         kUsage, out, err, options))
      return *status;
    return sub.run(options, out, err);
  }
  return FailCommand(err, "Ismeretlen class parancs: " + args[0], kExitBadInput);
}

}  // namespace meresszim
