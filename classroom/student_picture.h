#pragma once
// A student's surface picture: their variant's surface with their own runs as dots, titled with
// their name, as `class report --pictures` writes it and the class server gives it after the
// reveal.

#include <string>
#include <vector>

#include "classroom/class_store.h"
#include "model/model_state.h"

namespace meresszim {

// The PNG's bytes; empty when it could not be drawn. Starts the offscreen QGuiApplication that
// drawing text needs when none runs yet; draws one picture at a time, from any thread.
std::string DrawStudentPicture(const std::string& name, const ModelState& state,
                               const std::vector<LoggedRequest>& log);

}  // namespace meresszim
