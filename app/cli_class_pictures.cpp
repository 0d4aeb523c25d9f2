#include "app/cli_class_pictures.h"

#include <filesystem>
#include <ostream>

#include "app/cli_experiment.h"
#include "plot/gui_application.h"
#include "plot/surface_picture.h"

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

SurfacePicture PictureOf(const StudentReport& student) {
  SurfacePicture picture{student.name, {}, kDesignSize};
  const auto a = static_cast<std::size_t>(student.state.FactorA - 1);
  const auto b = static_cast<std::size_t>(student.state.FactorB - 1);
  for (const LoggedRequest& request : student.log) {
    for (const std::vector<double>& place : request.cases) {
      if (a < place.size() && b < place.size()) picture.points.emplace_back(place[a], place[b]);
    }
  }
  return picture;
}

}  // namespace

std::optional<std::string> WriteClassPictures(const ClassReport& report, const std::string& folder,
                                              std::ostream& out) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return folder + ": a mappa nem készíthető el: " + error.message();
  EnsureGuiApplication();
  for (std::size_t k = 0; k < report.students.size(); ++k) {
    const StudentReport& student = report.students[k];
    const std::string path =
        (std::filesystem::path(folder) / PictureName(k, student.name)).string();
    const std::string bytes =
        DrawSurfacePicture(student.state, PictureOf(student), PictureFormat::Png);
    if (bytes.empty()) return "A kép nem készült el: " + path;
    if (auto failure = SaveTextFile(path, bytes)) return *failure;
    out << "Megírva: " << path << '\n';
  }
  return std::nullopt;
}

}  // namespace meresszim
