#pragma once
// How far each student of a class has come: their best result so far and where they measured it,
// against the true optimum of their own variant (model/surface.h's extremes, as `key` gives them).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classroom/class_store.h"
#include "model/model_state.h"
#include "model/surface.h"

namespace meresszim {

struct StudentReport {
  std::string name;
  ModelState state;  // the student's variant
  std::vector<LoggedRequest> log;
  std::int64_t used = 0;  // measurements (cases) logged
  std::optional<double> best;
  std::vector<double> bestPlace;  // the factor values of the best result
  std::optional<SurfacePoint> optimum;
  std::optional<double> optimumValue;  // the measured value there without error
  // Each model factor's distance between bestPlace and the optimum as a share of its range
  // (nothing for the other factors), their largest, and the distance of the results.
  std::vector<std::optional<double>> factorDistance;
  std::optional<double> distance;
  std::optional<double> resultGap;
  std::string lastTime;  // of the last logged measurement; empty without one
};

struct ClassReport {
  std::optional<std::int64_t> budget;
  int goal = 1;
  std::int16_t factorCount = 0;
  std::vector<StudentReport> students;
};

Result<ClassReport> ReportClass(ClassStore& store);

}  // namespace meresszim
