/*
 * Plots the places of a student's logged runs over the two factors their surface is drawn on, and
 * renders that as a PNG.
 */
#include "classroom/student_picture.h"

#include <mutex>

#include "plot/gui_application.h"
#include "plot/surface_picture.h"

namespace meresszim {

std::string DrawStudentPicture(const std::string& name, const ModelState& state,
                               const std::vector<LoggedRequest>& log) {
  SurfacePicture picture{name, {}, kDesignSize};
  // Factors are numbered from 1, places from 0: factor 1 reads place[0].
  const auto a = static_cast<std::size_t>(state.FactorA - 1);
  const auto b = static_cast<std::size_t>(state.FactorB - 1);
  for (const LoggedRequest& request : log) {
    for (const std::vector<double>& place : request.cases) {
      if (a < place.size() && b < place.size()) picture.points.emplace_back(place[a], place[b]);
    }
  }
  // Locked before the application check, so two threads cannot both start one.
  static std::mutex drawing;
  std::lock_guard lock(drawing);
  EnsureGuiApplication();
  return DrawSurfacePicture(state, picture, PictureFormat::Png);
}

}  // namespace meresszim
