#pragma once
// Where a class keeps its students and its log: one small interface, so that a department-wide
// service could put a database server in the embedded file's place (docs/class-storage.md).
// One store object serves one thread at a time; the server gives its writer thread one and its
// readers another.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classroom/access_code.h"
#include "model/result.h"

namespace meresszim {

// What the class is: its base experiment and the rules of its measurements.
struct ClassInfo {
  std::string baseDefinition;          // the definition text the variants were drawn from
  std::optional<std::int64_t> budget;  // measurements a student may make; none: no limit
  CodeHash instructorHash{};
  // Whether the best result is the largest (+1) or the smallest (-1) one.
  int goal = 1;
};

struct StudentRecord {
  std::int64_t id = 0;
  std::string name;
  CodeHash codeHash{};
  std::uint64_t seed = 0;  // the seed of the student's variant
  std::string definition;  // the variant's definition text
};

// One answered request: a measurement, or a series logged whole as one entry of many cases.
struct LoggedRequest {
  std::int64_t student = 0;
  std::string requestId;
  bool series = false;
  std::vector<std::vector<double>> cases;  // the factor values of each case
  std::vector<double> results;             // one per case
  std::string time;                        // UTC, "2026-12-17T19:41:23.456Z"
};

class ClassStore {
 public:
  virtual ~ClassStore() = default;

  virtual Result<ClassInfo> Info() = 0;
  virtual Result<std::vector<StudentRecord>> Students() = 0;
  // Whether the instructor has let the students see their answer keys; read anew at each call,
  // so that a running server sees `class reveal` at once.
  virtual Result<bool> Revealed() = 0;
  virtual std::optional<Error> SetRevealed(bool revealed) = 0;
  // Who holds the code with this hash: 0 for the instructor, else the student's id; nothing
  // when nobody does. Read anew at each call, so that a new code reaches a running server at once.
  virtual Result<std::optional<std::int64_t>> Holder(const CodeHash& hash) = 0;
  // `class add` and `class code`, inside a transaction of the caller's (Begin, Commit).
  virtual std::optional<Error> AddStudent(const StudentRecord& student) = 0;
  // The student's code, or the instructor's without a student.
  virtual std::optional<Error> SetCodeHash(std::optional<std::int64_t> student,
                                           const CodeHash& hash) = 0;
  // How many measurements (cases) each student has logged, by student id.
  virtual Result<std::map<std::int64_t, std::int64_t>> UsedCounts() = 0;

  // The request logged under a student's request id; nothing when it is new.
  virtual Result<std::optional<LoggedRequest>> Logged(std::int64_t student,
                                                      const std::string& requestId) = 0;
  // The whole log in the order of logging, or one student's.
  virtual Result<std::vector<LoggedRequest>> Log(std::optional<std::int64_t> student) = 0;

  // A transaction of appends: nothing of it is kept unless Commit succeeds, and a Commit that
  // returned is on disk (unless the store was opened not to wait for the disk).
  virtual std::optional<Error> Begin() = 0;
  // A request id logged already for the student is refused.
  virtual std::optional<Error> Append(const LoggedRequest& request) = 0;
  virtual std::optional<Error> Commit() = 0;
  virtual void Rollback() = 0;
};

}  // namespace meresszim
