#pragma once
// The class's housekeeping after `class new`: late students, and new codes for those who lost
// theirs. The new plain codes reach the instructor as `class new` hands them out: in
// kiosztas.csv and tanar-kod.txt. A refused request changes nothing.

#include <optional>
#include <string>

#include "classroom/class_folder.h"

namespace meresszim {

// `class add`: every student of the roster gets a variant and a code, as if they had stood after
// the class's last student in the roster of `class new` (the same base, the next seeds), so the
// variants of the students already there stay as they were. `base` is the class's base
// experiment, read from its definition text.
std::optional<ClassFailure> AddLateStudents(const std::string& folder,
                                            const std::string& rosterPath, const ModelState& base);

// `class code`: a new code for the named student, or for the instructor without a name; the old
// one stops working at once, also for a running server.
std::optional<ClassFailure> RenewCode(const std::string& folder,
                                      const std::optional<std::string>& student);

}  // namespace meresszim
