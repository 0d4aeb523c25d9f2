#pragma once
// A class is a folder: the class database, the handout table of the students' codes and the
// instructor's code. Only the owner may read it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classroom/class_store.h"
#include "datafile/sta.h"
#include "model/model_state.h"

namespace meresszim {

inline constexpr const char* kClassDatabaseName = "osztaly.sqlite";
inline constexpr const char* kHandoutName = "kiosztas.csv";
inline constexpr const char* kInstructorCodeName = "tanar-kod.txt";
inline constexpr const char* kServeLockName = "osztaly.lock";

std::string ClassFile(const std::string& folder, const char* name);

// The class folder's own files, made or not yet: the database with the journal and WAL files
// SQLite keeps beside it, the handout, the instructor's code and the server's lock. No command
// may write over one of them.
std::vector<std::string> ClassFolderFiles(const std::string& folder);

// The first comment line of a variant's definition: the base's name, this, and the seed.
inline constexpr const char* kVariantHeading = " változata, mag: ";
// The byte-order mark that tells spreadsheets the accented names in kiosztas.csv are UTF-8.
inline constexpr const char* kHandoutBom = "\xEF\xBB\xBF";

struct NewClass {
  std::string folder;  // must not exist yet
  std::string rosterPath;
  std::string baseName;        // how the variants' first line names the base experiment
  std::string baseDefinition;  // its definition text
  ModelState base;
  std::optional<std::int64_t> budget;
  std::uint64_t seed = 0;  // the first student's variant; the k-th's is seed + k - 1
  StaCsvDialect dialect;   // of the handout table
  int goal = 1;            // ClassInfo::goal
};

struct ClassFailure {
  std::string message;
  bool badInput = false;  // the request cannot be used, as opposed to work that failed
};

// A student's variant and new code: the record the database keeps and the plain code to hand out.
struct DrawnStudent {
  StudentRecord record;
  std::string code;
};
Result<DrawnStudent> DrawStudent(const ModelState& base, const std::string& baseName,
                                 std::int64_t id, const std::string& name, std::uint64_t seed);

// A line of kiosztas.csv.
std::string HandoutRow(const std::string& name, const std::string& code, char separator);

// Replaces the file whole, readable by its owner only; a message when it cannot.
std::optional<std::string> WriteOwnerFile(const std::string& path, const std::string& text);

// Makes the class folder: every student's variant and code, the database, kiosztas.csv
// ("nev,kod") and tanar-kod.txt. On failure nothing of it is left.
std::optional<ClassFailure> CreateClass(const NewClass& request);

}  // namespace meresszim
