/*
 * Changes a class that exists already: it adds late students or replaces one code. Both operations
 * open the database and read the handout into an OpenClass, check the request, start a transaction
 * and record the change in it. CommitWithFiles then writes the text files and commits, or puts
 * both sides back. The handout text read at the start serves twice, as the base of the new table
 * and as the copy to restore.
 */
#include "classroom/class_housekeeping.h"

#include <fstream>
#include <sstream>

#include "classroom/csv_field.h"
#include "classroom/roster.h"
#include "classroom/sqlite_store.h"

namespace meresszim {
namespace {

// The class as the housekeeping needs it: the open database, its students and kiosztas.csv.
struct OpenClass {
  std::unique_ptr<ClassStore> store;
  std::vector<StudentRecord> students;
  std::string handout;
  char separator = ',';
};

Result<std::string> ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file is no error: it sets the fail bit of text, not of file, and gives an empty
  // string.
  if (!file) return Error{path + ": nem olvasható."};
  return text.str();
}

Result<OpenClass> OpenForHousekeeping(const std::string& folder) {
  auto store = OpenSqliteClass(ClassFile(folder, kClassDatabaseName), false);
  if (!store) return Error{store.error()};
  auto students = store.value()->Students();
  if (!students) return Error{students.error()};
  const std::string path = ClassFile(folder, kHandoutName);
  auto read = ReadWhole(path);
  if (!read) return Error{read.error()};
  std::string handout = std::move(read).value();
  const std::string header = std::string(kHandoutBom) + "nev";
  if (handout.rfind(header, 0) != 0 || handout.size() <= header.size()) {
    return Error{path + ": ez nem az osztály kiosztási táblája."};
  }
  // The character after the header's "nev" is the separator the table was made with. The mark
  // takes 3 bytes and nev 3, so in a table that goes on with ;kod it is handout[6], a semicolon.
  // The size check above keeps the index in range.
  const char separator = handout[header.size()];
  return OpenClass{std::move(store).value(), std::move(students).value(), std::move(handout),
                   separator};
}

// The database changes in one transaction, committed only once the files are written; when the
// commit fails, the files get their old text back.
std::optional<ClassFailure> CommitWithFiles(const std::string& folder, OpenClass& open,
                                            const std::string& handout,
                                            const std::optional<std::string>& instructorCode) {
  // The caller must have called Begin and made its changes; each way out of here ends the
  // transaction.
  const std::string handoutPath = ClassFile(folder, kHandoutName);
  const std::string codePath = ClassFile(folder, kInstructorCodeName);
  // The old code is read before the first write, since without it the file could not be restored.
  const auto oldCode = instructorCode ? ReadWhole(codePath) : Result<std::string>(std::string());
  if (!oldCode) {
    open.store->Rollback();
    return ClassFailure{oldCode.error()};
  }
  // written holds an error message, so it is empty while all goes well, and each step runs only if
  // the one before succeeded.
  auto written = WriteOwnerFile(handoutPath, handout);
  if (!written && instructorCode) written = WriteOwnerFile(codePath, *instructorCode + "\n");
  if (!written) {
    if (auto error = open.store->Commit()) written = error->message;
  }
  if (!written) return std::nullopt;
  open.store->Rollback();
  WriteOwnerFile(handoutPath, open.handout);
  if (instructorCode) WriteOwnerFile(codePath, oldCode.value());
  return ClassFailure{*written};
}

// The base experiment's name, as the first student's heading gives it.
std::string BaseName(const StudentRecord& first) {
  const std::string line = first.definition.substr(0, first.definition.find('\n'));
  // rfind takes the last heading text in the line, so a base name may contain the same words. For
  // the line "# Alap változata, mag: 7" end is 6, and the 4 characters from index 2 give Alap. A
  // line without the heading gives an empty name.
  const std::size_t end = line.rfind(kVariantHeading);
  return end == std::string::npos || end < 2 ? std::string() : line.substr(2, end - 2);
}

// The handout with the student's row given the new code.
std::optional<std::string> WithNewCode(const OpenClass& open, const std::string& name,
                                       const std::string& code) {
  // The separator is part of the match, so Anna does not match the row of Annamária.
  const std::string row = CsvField(name, open.separator) + open.separator;
  // at is the line break before the row being tried; starting at the first one leaves the header
  // out.
  std::size_t at = open.handout.find('\n');
  while (at != std::string::npos && open.handout.compare(at + 1, row.size(), row) != 0)
    at = open.handout.find('\n', at + 1);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t end = open.handout.find('\n', at + 1);
  return open.handout.substr(0, at + 1) + HandoutRow(name, code, open.separator) +
         (end == std::string::npos ? std::string() : open.handout.substr(end + 1));
}

const StudentRecord* Named(const OpenClass& open, const std::string& name) {
  for (const StudentRecord& s : open.students) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace

std::optional<ClassFailure> AddLateStudents(const std::string& folder,
                                            const std::string& rosterPath, const ModelState& base) {
  const auto names = ReadRoster(rosterPath);
  if (!names) return ClassFailure{names.error(), true};
  auto open = OpenForHousekeeping(folder);
  if (!open) return ClassFailure{open.error(), true};
  OpenClass& cls = open.value();
  // Checked for the whole roster before Begin, so a known name refuses the request with nothing to
  // undo.
  for (const std::string& name : names.value()) {
    if (Named(cls, name))
      return ClassFailure{"Már van ilyen nevű diák az osztályban: " + name, true};
  }
  const StudentRecord& first = cls.students.front();
  const StudentRecord& last = cls.students.back();
  // Undoes the seed + k rule of DrawStudents to get the seed of id 1. With first id 1, seed 100
  // and last id 30, the first late student gets id 31 and seed 130, just what a longer roster
  // would have given.
  const std::uint64_t firstSeed = first.seed - static_cast<std::uint64_t>(first.id - 1);
  std::string handout = cls.handout;
  if (auto error = cls.store->Begin()) return ClassFailure{error->message};
  for (std::size_t k = 0; k < names.value().size(); ++k) {
    const std::int64_t id = last.id + static_cast<std::int64_t>(k) + 1;
    auto drawn = DrawStudent(base, BaseName(first), id, names.value()[k],
                             firstSeed + static_cast<std::uint64_t>(id - 1));
    auto error = drawn ? cls.store->AddStudent(drawn.value().record) : Error{drawn.error()};
    if (error) {
      cls.store->Rollback();
      return ClassFailure{error->message, !drawn};
    }
    handout += HandoutRow(names.value()[k], drawn.value().code, cls.separator);
  }
  return CommitWithFiles(folder, cls, handout, std::nullopt);
}

std::optional<ClassFailure> RenewCode(const std::string& folder,
                                      const std::optional<std::string>& student) {
  auto open = OpenForHousekeeping(folder);
  if (!open) return ClassFailure{open.error(), true};
  OpenClass& cls = open.value();
  const StudentRecord* record = student ? Named(cls, *student) : nullptr;
  if (student && !record) {
    return ClassFailure{"Nincs ilyen nevű diák az osztályban: " + *student, true};
  }
  const auto code = NewAccessCode();
  if (!code) return ClassFailure{code.error()};
  // For the instructor the table stays as it is and is written back unchanged.
  const auto handout = student ? WithNewCode(cls, *student, code.value()) : cls.handout;
  if (!handout) {
    return ClassFailure{ClassFile(folder, kHandoutName) + ": nincs benne " + *student + " sora.",
                        true};
  }
  if (auto error = cls.store->Begin()) return ClassFailure{error->message};
  if (auto error =
          cls.store->SetCodeHash(record ? std::optional<std::int64_t>(record->id) : std::nullopt,
                                 HashOfCode(code.value()))) {
    cls.store->Rollback();
    return ClassFailure{error->message};
  }
  return CommitWithFiles(folder, cls, *handout,
                         student ? std::nullopt : std::optional<std::string>(code.value()));
}

}  // namespace meresszim
