#pragma once
// The class database in one SQLite file, in WAL mode.

#include <memory>
#include <string>
#include <vector>

#include "classroom/class_store.h"

namespace meresszim {

// Whether a commit waits for the disk (synchronous=FULL). Only the load benchmark turns it off,
// to show what durability costs.
enum class Durability { WaitForDisk, NoWait };

// Makes the database file at path (which must not exist) with the class and its students.
std::optional<Error> CreateSqliteClass(const std::string& path, const ClassInfo& info,
                                       const std::vector<StudentRecord>& students);

// Opens an existing class database. A file that is not one, or is damaged, is refused with a
// message and left exactly as it was; `checkIntegrity` runs SQLite's full check first.
Result<std::unique_ptr<ClassStore>> OpenSqliteClass(
    const std::string& path, bool checkIntegrity, Durability durability = Durability::WaitForDisk);

}  // namespace meresszim
