#pragma once
// One picture per student for `class report --pictures`: their variant's surface, as `surface`
// draws it, with their own runs as dots, titled with their name.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "classroom/class_report.h"

namespace meresszim {

// The picture's path for each student in folder, "NN-NAME.png", in the order of the students.
std::vector<std::string> ClassPicturePaths(const ClassReport& report, const std::string& folder);

// Writes the pictures at ClassPicturePaths into folder (made when missing), naming each file on
// out; the message of the first failure otherwise.
std::optional<std::string> WriteClassPictures(const ClassReport& report, const std::string& folder,
                                              std::ostream& out);

}  // namespace meresszim
