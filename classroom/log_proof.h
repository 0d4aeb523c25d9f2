#pragma once
// Proves handed-in measurements from the class log: a case is proven when its factor values and
// its result are a measurement the log holds for one student, bit for bit, or the same values as
// a spreadsheet rounds them (model/measurement_check.h's rounding rule).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "classroom/class_store.h"

namespace meresszim {

struct CaseProof {
  enum class Kind { Proven, Rounded, NotInLog } kind = Kind::NotInLog;
  std::int64_t student = 0;  // whose log holds it, unless NotInLog
};

class LogProof {
 public:
  explicit LogProof(const std::vector<LoggedRequest>& log);
  // A bit-for-bit match first; then one that the written digits allow.
  CaseProof Prove(const std::vector<double>& factors, double result) const;

 private:
  struct Logged {
    std::int64_t student;
    std::vector<double> factors;
    double result;
  };
  std::unordered_multimap<std::string, std::size_t> byBits_;  // exact factors and result
  std::vector<Logged> logged_;
};

}  // namespace meresszim
