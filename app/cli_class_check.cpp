// meresszim class check MAPPA FÁJL|MAPPA ... [--csv] [--first-column K]: proves handed-in data
// files from the class log. Status 0 when every case is proven, 1 when any is not, 2 for a usage
// or read error.

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>

#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/cli_table.h"
#include "app/command_line.h"
#include "app/file_extension.h"
#include "classroom/class_folder.h"
#include "classroom/log_proof.h"
#include "classroom/sqlite_store.h"
#include "datafile/file_formats.h"
#include "datafile/handle_file.h"
#include "model/definition.h"
#include "model/number_text.h"
#include "series/series_run.h"

namespace meresszim {
namespace {

// Compares handed-in data files with the measurements logged for a class and prints one table row
// per file. The log, the student names and the factor count are read once into a ClassLog, which
// every file is then checked against. Arguments that are folders are expanded into their data
// files, each file is opened and proven case by case into a FileProof, and RowOf turns that into
// cells. A file that cannot be read costs only its own row: its message goes to err, the rest are
// still processed, and the status remembers it.
const std::string kUsage =
    "Használat: meresszim class check MAPPA FÁJL|MAPPA... [--csv] [--first-column K]\n"
    "Az osztály naplójából igazolja a beadott adatfájlokat (" +
    StaExtensionList() +
    ";\n"
    "egy mappa minden ilyen fájlját). Igazolt az eset, ha faktorértékei és EREDMENY értéke\n"
    "egy diák naplózott mérése, bitre pontosan; a táblázatkezelő által kevesebb jegyre\n"
    "kerekített érték is igazolt (kerekített), ha a naplózott érték ugyanígy kerekítve ezt adja.\n"
    "A diákot a mérések maguk azonosítják. Fájlonként egy sor: a diák, az esetek, az igazoltak,\n"
    "a kerekítettek, a naplóban nem található esetek sorszáma és a más diáktól való esetek.\n"
    "--csv: a táblázat .csv alakban, a számformátum beállítása szerinti tagolással.\n"
    "--first-column K: az első faktort tartalmazó változó sorszáma, mint a check parancsnál.\n"
    "Kilépési kód: 0, ha minden eset igazolt; 1, ha nem; 2, ha egy fájl nem olvasható.\n";

// proven and the size of notInLog add up to cases, and the counts in byStudent add up to proven.
// With 10 cases, 8 of them proven, 3 of those rounded, and 2 not found, byStudent may hold 7 for
// one student and 1 for another.
struct FileProof {
  std::string path;
  std::int32_t cases = 0;
  std::int32_t proven = 0;  // the rounded among them
  std::int32_t rounded = 0;
  std::vector<std::int32_t> notInLog;
  std::map<std::int64_t, std::int32_t> byStudent;  // proven cases by whose log holds them
};

// names is keyed by the same student id that a proof reports, so a found case can be turned into a
// name without the database. factorCount is that of the class's base experiment and is applied to
// every file.
struct ClassLog {
  std::map<std::int64_t, std::string> names;
  LogProof proof;
  std::int16_t factorCount = 0;
};

Result<ClassLog> ReadClassLog(const std::string& folder) {
  auto store = OpenSqliteClass(ClassFile(folder, kClassDatabaseName), false);
  if (!store) return Error{store.error()};
  const auto students = store.value()->Students();
  if (!students) return Error{students.error()};
  // No student is named here, because whose measurement a case is gets found out by the proof and
  // is not known beforehand.
  const auto log = store.value()->Log(std::nullopt);
  if (!log) return Error{log.error()};
  const auto info = store.value()->Info();
  if (!info) return Error{info.error()};
  const auto definition = ParseDefinition(info.value().baseDefinition);
  if (!definition) return Error{definition.error()};
  const auto base = LoadModelState(definition.value(), '.');
  if (!base) return Error{base.error()};
  // Of the loaded model only FactorCount is kept; the cases are compared with the log and not with
  // the model.
  ClassLog classLog{{}, LogProof(log.value()), base.value().FactorCount};
  for (const StudentRecord& student : students.value()) classLog.names[student.id] = student.name;
  return classLog;
}

bool IsDataFile(const std::filesystem::path& path) {
  // The extension is lowered before the comparison, so a file name in capitals is recognised too.
  // The entries of StaFileFormats must be in lower case for this to match.
  const std::string extension = LowerCaseExtension(path.string());
  for (const StaFileFormat& format : StaFileFormats()) {
    if (format.extension == extension) return true;
  }
  return false;
}

// The files given, and the data files in the folders given, in the order of their names.
Result<std::vector<std::string>> HandedInFiles(const Arguments& given) {
  std::vector<std::string> files;
  for (const std::string& item : given) {
    std::error_code error;
    // Whatever is not a folder is taken as it was given, without a look at its extension. A path
    // that does not exist also comes through here and is reported when ProveFile fails to open it.
    if (!std::filesystem::is_directory(item, error)) {
      files.push_back(item);
      continue;
    }
    std::vector<std::string> inFolder;
    // The error_code overloads report a failed listing through error instead of throwing. The loop
    // then stops, and the whole command is refused below, so a half-listed folder is not mistaken
    // for a complete one.
    for (auto it = std::filesystem::recursive_directory_iterator(item, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file() && IsDataFile(it->path())) inFolder.push_back(it->path().string());
    }
    if (error) return Error{item + ": a mappa nem olvasható: " + error.message()};
    // Directory iteration has no fixed order, so sorting keeps the table the same from run to run.
    // Each folder is sorted by itself, which leaves the arguments in the order given. Repeats are
    // not removed: a file named twice gets two rows.
    std::sort(inFolder.begin(), inFolder.end());
    files.insert(files.end(), inFolder.begin(), inFolder.end());
  }
  return files;
}

void ProveCase(const ClassLog& log, const ModelState& state, double result, std::int32_t k,
               FileProof& proof) {
  ++proof.cases;
  const CaseProof found = log.proof.Prove(state.FactorValue, result);
  // found.student is read only after this test, since a case missing from the log belongs to
  // nobody.
  if (found.kind == CaseProof::Kind::NotInLog) {
    proof.notInLog.push_back(k);
    return;
  }
  ++proof.proven;
  if (found.kind == CaseProof::Kind::Rounded) ++proof.rounded;
  // operator[] starts a student at 0 on the first proven case, so byStudent holds only students
  // with at least one.
  ++proof.byStudent[found.student];
}

Result<FileProof> ProveOpenFile(StaHandle handle, const ClassLog& log,
                                std::optional<int> firstColumn, const std::string& path) {
  const datafile::DataFile& file = *datafile::FileOfHandle(handle);
  const std::int16_t resultVar = LastResultVariable(file);
  if (resultVar == 0) return Error{"nincs EREDMENY nevű változó."};
  const auto columns = FactorColumns(firstColumn, resultVar - 1, log.factorCount);
  if (!columns) return Error{"(az utolsó EREDMENY előtti változók): " + columns.error()};
  // Only the factor fields of the state are set, as it serves merely to carry one case's factor
  // values from ReadFactorValues to Prove. It is reused from case to case.
  ModelState state;
  state.FactorCount = log.factorCount;
  state.FactorValue.assign(static_cast<std::size_t>(log.factorCount), 0.0);
  FileProof proof;
  proof.path = path;
  for (std::int32_t k = 1; k <= StaGetNCases(handle); ++k) {
    double result = 0.0;
    if (!ReadFactorValues(file, k, columns.value(), state) ||
        StaGetData(handle, resultVar, k, &result) != 0) {
      return Error{WithArticle(k, true) + ". eset nem olvasható."};
    }
    // A row is skipped only when the result and all factors are missing. One with factors but no
    // result is still passed to ProveCase and counts as a case, so it can keep the file from being
    // fully proven.
    const bool blank = StaIsMissing(result) && std::all_of(state.FactorValue.begin(),
                                                           state.FactorValue.end(), StaIsMissing);
    if (!blank) ProveCase(log, state, result, k, proof);
  }
  return proof;
}

Result<FileProof> ProveFile(const std::string& path, const ClassLog& log,
                            std::optional<int> firstColumn) {
  const StaHandle handle = StaOpenFile(path.c_str());
  if (handle == 0) return Error{StaLastError()};
  // Errors inside come back as values, so the single close below serves both outcomes. Keep any
  // new early return within ProveOpenFile and not between these two calls.
  auto proof = ProveOpenFile(handle, log, firstColumn, path);
  StaCloseWithoutSaving(handle);
  return proof;
}

// The student whose log holds most of the file's cases, first of equals by id.
std::optional<std::int64_t> MainStudent(const FileProof& proof) {
  std::optional<std::int64_t> main;
  for (const auto& [student, count] : proof.byStudent) {
    // The map runs by rising id and only a strictly larger count takes over. Counts of 5 for id 4
    // and 5 for id 9 leave 4 as the main student, while 3 and 5 give 9. With no proven case the
    // answer is empty.
    if (!main || count > proof.byStudent.at(*main)) main = student;
  }
  return main;
}

std::string CaseList(const std::vector<std::int32_t>& cases) {
  std::string text;
  // Cases 3 and 7 become "3., 7.", and an empty list gives an empty cell.
  for (const std::int32_t k : cases) text += (text.empty() ? "" : ", ") + std::to_string(k) + '.';
  return text;
}

// "Nagy Béla (3 eset)" for each student other than the main one.
std::string OthersText(const FileProof& proof, const ClassLog& log) {
  const auto main = MainStudent(proof);
  std::string text;
  for (const auto& [student, count] : proof.byStudent) {
    // main is empty only if byStudent is empty, and then this loop does not run at all.
    if (student == main) continue;
    // at() throws for an unknown id, so names has to cover every student the log mentions.
    // ReadClassLog fills it from the same database.
    text += (text.empty() ? "" : "; ") + log.names.at(student) + " (" + std::to_string(count) +
            " eset)";
  }
  return text;
}

std::vector<std::string> RowOf(const FileProof& proof, const ClassLog& log) {
  const auto main = MainStudent(proof);
  // The seven cells follow the order of kHeader, and nothing here checks that they agree, so a
  // column must be added or moved in both places. The student's cell is empty when no case was
  // proven.
  return {proof.path,
          main ? log.names.at(*main) : "",
          std::to_string(proof.cases),
          std::to_string(proof.proven),
          std::to_string(proof.rounded),
          CaseList(proof.notInLog),
          OthersText(proof, log)};
}

// Each pair names one column twice, first in plain unaccented letters and then as a Hungarian
// title, for the two table writers that share this header.
const TextTableHeader kHeader = {
    {"fajl", "Fájl"},
    {"diak", "Diák"},
    {"esetek", "Esetek"},
    {"igazolt", "Igazolt"},
    {"kerekitett", "Kerekített"},
    {"nincs_a_naploban", "Nincs a naplóban"},
    {"mas_diaktol", "Más diáktól"},
};

}  // namespace

int RunClassCheckCommand(const Arguments& given, std::ostream& out, std::ostream& err) {
  Arguments args;
  bool csv = false;
  // --csv has no value, so it is taken out before ReadCommandOptions sees the rest. It may
  // therefore stand anywhere, and repeating it changes nothing. Both branches end in true merely
  // to give the conditional one type.
  for (const std::string& arg : given) (arg == "--csv" ? csv = true : (args.push_back(arg), true));
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--first-column"}, kUsage.c_str(), out, err, options))
    return *status;
  if (options.plain.size() < 2) {
    return FailCommand(err, "Egy osztály mappáját és legalább egy fájlt kell megadni.",
                       kExitBadInput);
  }
  // 32767 is the largest std::int16_t, the type used for variable numbers.
  const auto first = WholeOption(options, "--first-column", 1, 32767);
  if (!first) return FailCommand(err, first.error(), kExitBadInput);
  const std::optional<int> firstColumn =
      first.value() ? std::optional<int>(static_cast<int>(*first.value())) : std::nullopt;
  const auto log = ReadClassLog(options.plain.front());
  if (!log) return FailCommand(err, log.error(), kExitBadInput);
  const auto files = HandedInFiles(Arguments(options.plain.begin() + 1, options.plain.end()));
  if (!files) return FailCommand(err, files.error(), kExitBadInput);
  int status = 0;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& path : files.value()) {
    const auto proof = ProveFile(path, log.value(), firstColumn);
    if (!proof) {
      // FailCommand is called for its message alone: its return value is dropped, and the loop
      // goes on to the next file.
      FailCommand(err, path + ": " + proof.error(), kExitBadInput);
      status = kExitBadInput;
      continue;
    }
    // The test for 0 keeps an unproven file from hiding an earlier unreadable one. An unreadable
    // file overwrites the status without a test, so in either order a run with both ends in
    // kExitBadInput. A folder without data files adds nothing and leaves the status at 0.
    if (proof.value().proven < proof.value().cases && status == 0) status = kExitFailure;
    rows.push_back(RowOf(proof.value(), log.value()));
  }
  if (csv) {
    WriteCsvTable(kHeader, rows, CommandLineCsvDialect(), out);
  } else {
    WriteScreenTable(kHeader, rows, out);
  }
  return status;
}

}  // namespace meresszim
