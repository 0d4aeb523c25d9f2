#pragma once
// The picture of the hidden surface for a debriefing: the measured value without error over the
// two model factors in natural units, as a colour map with its scale, labelled contour lines at
// round values, the largest and the smallest value marked, and the cases of a file as dots. When
// the two model factors are one factor, a line chart of the measured value instead.

#include <string>

#include "model/model_state.h"
#include "plot/surface_frame.h"
#include "plot/surface_layout.h"

namespace meresszim {

enum class PictureFormat { Png, Svg };

// The picture file's content. Needs a QGuiApplication (see plot/gui_application.h). Empty when
// the picture could not be encoded.
std::string DrawSurfacePicture(const ModelState& state, const SurfacePicture& picture,
                               PictureFormat format);

}  // namespace meresszim
