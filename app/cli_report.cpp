/*
 * Formats numbers through DotNumber and describes a surface point by its model factors, adding the
 * second only when it differs from the first.
 */
#include "app/cli_report.h"

#include "model/dot_number.h"

namespace meresszim {

std::string ShortNumber(double value) { return DotNumber(value, 7); }

std::string PlaceText(const ModelState& state, const SurfacePoint& point) {
  std::string text = FactorName(state.FactorA).append(" = ").append(ShortNumber(point.a));
  if (state.FactorB != state.FactorA) {
    text.append(", ").append(FactorName(state.FactorB)).append(" = ").append(ShortNumber(point.b));
  }
  return text;
}

}  // namespace meresszim
