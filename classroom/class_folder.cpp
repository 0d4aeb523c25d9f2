/*
 * Makes a class on disk and offers the pieces that later changes to it reuse. CreateClass first
 * does what can be refused: it checks that the folder is free, reads the roster and draws each
 * student's variant and code in memory. Only then does it make the folder and fill it with the
 * database, the handout and the instructor's code, removing the folder again if a step fails. The
 * database gets hashes of the codes; the plain codes go to the two text files.
 */
#include "classroom/class_folder.h"

#include <sys/stat.h>

#include <filesystem>

#include "classroom/csv_field.h"
#include "classroom/roster.h"
#include "classroom/sqlite_store.h"
#include "model/definition_writing.h"
#include "model/variant.h"

namespace meresszim {
namespace {

struct Handout {
  std::vector<StudentRecord> students;
  std::string table;  // kiosztas.csv
};

Result<Handout> DrawStudents(const NewClass& request, const std::vector<std::string>& names) {
  Handout handout;
  // The byte-order mark tells spreadsheets that the accented names are UTF-8.
  handout.table = std::string(kHandoutBom) + "nev" + request.dialect.separator + "kod\n";
  // Student k + 1 of the roster gets the seed request.seed + k: with seed 40 the third one has id
  // 3 and seed 42. AddLateStudents continues this same rule, so the two must change together.
  for (std::size_t k = 0; k < names.size(); ++k) {
    auto drawn = DrawStudent(request.base, request.baseName, static_cast<std::int64_t>(k + 1),
                             names[k], request.seed + k);
    if (!drawn) return Error{drawn.error()};
    handout.table += HandoutRow(names[k], drawn.value().code, request.dialect.separator);
    handout.students.push_back(std::move(drawn).value().record);
  }
  return handout;
}

// Leaves a half-filled folder behind when a step fails; CreateClass removes it.
std::optional<ClassFailure> FillFolder(const NewClass& request, const Handout& handout) {
  auto instructorCode = NewAccessCode();
  if (!instructorCode) return ClassFailure{instructorCode.error()};
  const ClassInfo info{request.baseDefinition, request.budget, HashOfCode(instructorCode.value()),
                       request.goal};
  const std::string database = ClassFile(request.folder, kClassDatabaseName);
  if (auto error = CreateSqliteClass(database, info, handout.students)) {
    return ClassFailure{error->message};
  }
  if (chmod(database.c_str(), 0600) != 0) return ClassFailure{database + ": nem írható."};
  if (auto error = WriteOwnerFile(ClassFile(request.folder, kHandoutName), handout.table)) {
    return ClassFailure{*error};
  }
  if (auto error = WriteOwnerFile(ClassFile(request.folder, kInstructorCodeName),
                                  instructorCode.value() + "\n")) {
    return ClassFailure{*error};
  }
  return std::nullopt;
}

}  // namespace

Result<DrawnStudent> DrawStudent(const ModelState& base, const std::string& baseName,
                                 std::int64_t id, const std::string& name, std::uint64_t seed) {
  auto variant = DrawVariant(base, seed);
  if (!variant) return Error{variant.error()};
  auto code = NewAccessCode();
  if (!code) return Error{code.error()};
  // BaseName in the housekeeping reads the base's name back out of this text, so its form must
  // stay the same.
  const std::string heading = baseName + kVariantHeading + std::to_string(seed);
  return DrawnStudent{
      {id, name, HashOfCode(code.value()), seed, DefinitionText(variant.value().state, heading)},
      code.value()};
}

// WithNewCode looks a row up by this same start, the name field and the separator; a change here
// must be made there too.
std::string HandoutRow(const std::string& name, const std::string& code, char separator) {
  return CsvField(name, separator) + separator + code + "\n";
}

// Written whole; the folder, readable by its owner only, hides it until it is made private too.
std::optional<std::string> WriteOwnerFile(const std::string& path, const std::string& text) {
  if (StaWriteWholeFile(path.c_str(), text) != 0 || chmod(path.c_str(), 0600) != 0) {
    return path + ": " + (StaLastError().empty() ? "nem írható." : StaLastError());
  }
  return std::nullopt;
}

std::string ClassFile(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

std::vector<std::string> ClassFolderFiles(const std::string& folder) {
  const std::string database = ClassFile(folder, kClassDatabaseName);
  return {database,
          database + "-journal",
          database + "-wal",
          database + "-shm",
          ClassFile(folder, kHandoutName),
          ClassFile(folder, kInstructorCodeName),
          ClassFile(folder, kServeLockName)};
}

std::optional<ClassFailure> CreateClass(const NewClass& request) {
  std::error_code ignored;
  // symlink_status does not follow links, so a link that points nowhere also counts as taken.
  if (std::filesystem::symlink_status(request.folder, ignored).type() !=
      std::filesystem::file_type::not_found) {
    return ClassFailure{"A mappa már létezik: " + request.folder, true};
  }
  const auto names = ReadRoster(request.rosterPath);
  if (!names) return ClassFailure{names.error(), true};
  const auto handout = DrawStudents(request, names.value());
  if (!handout) return ClassFailure{handout.error(), true};
  // mkdir fails on a path that has appeared since the check, so the folder removed below is one
  // made here.
  if (mkdir(request.folder.c_str(), 0700) != 0) {
    return ClassFailure{"A mappa nem hozható létre: " + request.folder};
  }
  auto failure = FillFolder(request, handout.value());
  // An error of the removal is dropped, so that the caller sees why the filling failed.
  if (failure) std::filesystem::remove_all(request.folder, ignored);
  return failure;
}

}  // namespace meresszim
