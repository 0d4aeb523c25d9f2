#pragma once
// The class server's answers, free of the HTTP library: a request (method, path, the headers that
// matter, body, the caller's address) in, a status and a body out. The server and the fuzz
// target hand requests here.
//
// GET /api/experiment, POST /api/measure, POST /api/series, GET /api/log (JSON, or CSV for
// Accept: text/csv), GET /api/class (the instructor's overview), GET /api/answer (the student's
// own answer key, once the instructor has revealed it, and GET /api/answer.png its picture),
// GET /api/report (.csv, .xlsx) and POST /api/reveal (the instructor's page); docs/class-api.md.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "classroom/class_store.h"
#include "classroom/measure_writer.h"
#include "model/model_state.h"

namespace meresszim {

struct ApiRequest {
  std::string method;
  std::string path;
  std::string authorization;  // the Authorization header
  std::string accept;         // the Accept header
  std::string body;
  std::string address;  // the caller's
};

struct ApiAnswer {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
};

// The bounds of the bodies.
inline constexpr std::size_t kMaxMeasureBody = 4 * 1024;
inline constexpr std::size_t kMaxSeriesBody = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxSeriesCases = 100000;

struct ClassStudent {
  StudentRecord record;
  ModelState state;  // the variant, at its start values
};

Result<ClassStudent> LoadClassStudent(StudentRecord record);

// The class as the server holds it: read once at start.
struct ClassRoom {
  ClassInfo info;
  std::vector<ClassStudent> students;
};
Result<ClassRoom> LoadClassRoom(ClassStore& store);

// Counts the failed codes of each address; past kMaxFailures within a minute the address is
// refused (429) until that minute is over.
class FailedCodeGuard {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit FailedCodeGuard(Clock clock = std::chrono::steady_clock::now)
      : clock_(std::move(clock)) {}
  bool Refused(const std::string& address);
  void Failed(const std::string& address);
  static constexpr int kMaxFailures = 20;
  static constexpr std::size_t kMaxAddresses = 4096;

 private:
  struct Count {
    std::chrono::steady_clock::time_point since;
    int failures = 0;
  };
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, Count> counts_;
  std::chrono::steady_clock::time_point lastPruned_{};
};

class ClassApi {
 public:
  // `reader` serves the log's reads, one at a time; `writer` logs the measurements.
  ClassApi(const ClassRoom& room, MeasureWriter& writer, ClassStore& reader);
  ApiAnswer Handle(const ApiRequest& request);

 private:
  struct Caller {
    bool instructor = false;
    const ClassStudent* student = nullptr;
  };
  Result<std::optional<Caller>> Identify(const std::string& authorization);
  const ClassStudent* StudentById(std::int64_t id);
  std::vector<const ClassStudent*> AllStudents() const;
  ApiAnswer Experiment(const ClassStudent& student) const;
  ApiAnswer Measure(const ClassStudent& student, const std::string& body, bool series);
  ApiAnswer Log(const Caller& caller, bool csv);
  ApiAnswer LogJson(const std::vector<LoggedRequest>& requests, bool names) const;
  ApiAnswer LogTable(const std::vector<LoggedRequest>& requests, bool names) const;
  ApiAnswer Overview() const;
  ApiAnswer Reveal();
  ApiAnswer Report(const std::string& path);
  std::optional<ApiAnswer> RefusedBeforeReveal();
  ApiAnswer Answer(const ClassStudent& student);
  ApiAnswer AnswerPicture(const ClassStudent& student);
  const std::string& NameOf(std::int64_t student) const;

  const ClassRoom& room_;
  MeasureWriter& writer_;
  std::mutex readerMutex_;
  ClassStore& reader_;
  mutable std::mutex lateMutex_;
  std::map<std::int64_t, std::unique_ptr<ClassStudent>> late_;
  FailedCodeGuard guard_;
};

}  // namespace meresszim
