/*
 * Turns a class log into a searchable set of measurements and looks handed-in cases up in it. The
 * constructor spreads each request into one entry per case and files the entry's position under
 * the raw bytes of its factors and result. Prove asks that hash index first and falls back to a
 * scan in log order, so the earliest entry that rounds to the given numbers names the student.
 */
#include "classroom/log_proof.h"

#include <cstring>

#include "model/measurement_check.h"

namespace meresszim {
namespace {

// The bytes of the values, so that equal keys are equal bit for bit (-0 is not 0).
std::string BitsOf(const std::vector<double>& factors, double result) {
  // One extra double holds the result: two factors and a result make a 24-byte key.
  std::string key((factors.size() + 1) * sizeof(double), '\0');
  std::memcpy(key.data(), factors.data(), factors.size() * sizeof(double));
  std::memcpy(key.data() + factors.size() * sizeof(double), &result, sizeof(double));
  return key;
}

bool AllRoundTo(const std::vector<double>& exact, const std::vector<double>& written) {
  if (exact.size() != written.size()) return false;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    if (!RoundsTo(exact[i], written[i])) return false;
  }
  return true;
}

}  // namespace

LogProof::LogProof(const std::vector<LoggedRequest>& log) {
  for (const LoggedRequest& request : log) {
    for (std::size_t k = 0; k < request.cases.size() && k < request.results.size(); ++k) {
      // Filed before the push, so size() is the position the new entry is about to take.
      byBits_.emplace(BitsOf(request.cases[k], request.results[k]), logged_.size());
      logged_.push_back({request.student, request.cases[k], request.results[k]});
    }
  }
}

CaseProof LogProof::Prove(const std::vector<double>& factors, double result) const {
  const auto exact = byBits_.find(BitsOf(factors, result));
  if (exact != byBits_.end()) return {CaseProof::Kind::Proven, logged_[exact->second].student};
  for (const Logged& entry : logged_) {
    if (RoundsTo(entry.result, result) && AllRoundTo(entry.factors, factors)) {
      return {CaseProof::Kind::Rounded, entry.student};
    }
  }
  return {};
}

}  // namespace meresszim
