/*
 * Rebuilds each student's variant from its stored definition, walks their log for the best result
 * and measures how far that is from the variant's own optimum. ReportClass fills one StudentReport
 * at a time: FindBest must run before MeasureDistance, which reads best and bestPlace. The first
 * error of the store or of a definition ends the whole report.
 */
#include "classroom/class_report.h"

#include <algorithm>
#include <cmath>

#include "model/definition.h"

namespace meresszim {
namespace {

Result<ModelState> VariantOf(const StudentRecord& student) {
  const auto definition = ParseDefinition(student.definition);
  if (!definition) return Error{student.name + ": " + definition.error()};
  return LoadModelState(definition.value(), '.');
}

void FindBest(StudentReport& report, int goal) {
  for (const LoggedRequest& request : report.log) {
    for (std::size_t k = 0; k < request.results.size(); ++k) {
      const double result = request.results[k];
      ++report.used;
      // goal turns the search for the smallest into one for the largest: with -1, a 3 after a 5
      // gives -3 > -5 and replaces it. On a tie the earlier measurement stays.
      if (!report.best || goal * result > goal * *report.best) {
        report.best = result;
        report.bestPlace = request.cases[k];
      }
    }
    report.lastTime = request.time;
  }
}

// The share of factor f's range (counted from 0) between x and the optimum's value there.
double Share(const ModelState& state, std::size_t f, double x, double optimum) {
  const double range = state.FactorMax[f] - state.FactorMin[f];
  // A range of 20 to 60 with x at 30 and the optimum at 50 gives 20 / 40 = 0.5; a factor with no
  // range counts as no distance.
  return range > 0 ? std::abs(x - optimum) / range : 0.0;
}

void MeasureDistance(StudentReport& report, int goal) {
  const ModelState& state = report.state;
  const MeasuredExtremes extremes = FindMeasuredExtremes(state);
  report.optimum = goal > 0 ? extremes.largest : extremes.smallest;
  report.factorDistance.assign(state.FactorMin.size(), std::nullopt);
  if (!report.optimum) return;
  report.optimumValue = NoErrorValue(state.TransformKind, report.optimum->y);
  // A student without a measurement still gets the optimum and its value, but no distances.
  if (!report.best || report.bestPlace.size() != state.FactorMin.size()) return;
  // FactorA and FactorB count from 1.
  const auto a = static_cast<std::size_t>(state.FactorA - 1);
  const auto b = static_cast<std::size_t>(state.FactorB - 1);
  report.factorDistance[a] = Share(state, a, report.bestPlace[a], report.optimum->a);
  report.factorDistance[b] = Share(state, b, report.bestPlace[b], report.optimum->b);
  report.distance = std::max(*report.factorDistance[a], *report.factorDistance[b]);
  report.resultGap = std::abs(*report.optimumValue - *report.best);
}

}  // namespace

Result<ClassReport> ReportClass(ClassStore& store) {
  const auto info = store.Info();
  if (!info) return Error{info.error()};
  const auto students = store.Students();
  if (!students) return Error{students.error()};
  ClassReport report{info.value().budget, info.value().goal, 0, {}};
  for (const StudentRecord& student : students.value()) {
    auto state = VariantOf(student);
    if (!state) return Error{state.error()};
    auto log = store.Log(student.id);
    if (!log) return Error{log.error()};
    StudentReport row;
    row.name = student.name;
    row.state = std::move(state).value();
    row.log = std::move(log).value();
    FindBest(row, report.goal);
    MeasureDistance(row, report.goal);
    report.factorCount = std::max(report.factorCount, row.state.FactorCount);
    report.students.push_back(std::move(row));
  }
  return report;
}

}  // namespace meresszim
