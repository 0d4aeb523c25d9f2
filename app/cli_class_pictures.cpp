#include "app/cli_class_pictures.h"

#include <filesystem>
#include <ostream>

#include "app/cli_experiment.h"
#include "classroom/student_picture.h"

namespace meresszim {
namespace {

// "03-Kiss Anna.png": the number keeps two names that differ only in what a file name cannot
// hold apart; a slash, or a name that is only dots, cannot reach another folder.
std::string PictureName(std::size_t k, const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    if (c == '/' || c == '\0') c = '_';
  }
  const std::string number = std::to_string(k + 1);
  return std::string(number.size() < 2 ? "0" : "") + number + "-" + safe + ".png";
}

}  // namespace

std::vector<std::string> ClassPicturePaths(const ClassReport& report, const std::string& folder) {
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < report.students.size(); ++k) {
    paths.push_back(
        (std::filesystem::path(folder) / PictureName(k, report.students[k].name)).string());
  }
  return paths;
}

std::optional<std::string> WriteClassPictures(const ClassReport& report, const std::string& folder,
                                              std::ostream& out) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return folder + ": a mappa nem készíthető el: " + error.message();
  const std::vector<std::string> paths = ClassPicturePaths(report, folder);
  for (std::size_t k = 0; k < report.students.size(); ++k) {
    const StudentReport& student = report.students[k];
    const std::string& path = paths[k];
    const std::string bytes = DrawStudentPicture(student.name, student.state, student.log);
    if (bytes.empty()) return "A kép nem készült el: " + path;
    if (auto failure = SaveTextFile(path, bytes)) return *failure;
    out << "Megírva: " << path << '\n';
  }
  return std::nullopt;
}

}  // namespace meresszim
