/*
 * Turns a request into an answer: Handle matches the path and method, holds back addresses with
 * too many failed codes, finds out who is calling and passes the request to the handler of that
 * path. A measurement is parsed into a job, simulated with the student's variant and handed to the
 * writer, whose outcome decides the answer. Reads of the class database after start go through one
 * reader under readerMutex_, and students loaded late are kept under lateMutex_. Where both locks
 * are held, the reader's is taken first.
 */
#include "classroom/class_api.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "classroom/csv_field.h"
#include "classroom/messages.h"
#include "classroom/report_file.h"
#include "classroom/student_picture.h"
#include "model/definition.h"
#include "model/simulation.h"
#include "model/surface.h"
#include "text/exact_number.h"
#include "text/messages.h"

namespace meresszim {
namespace {

using nlohmann::json;

ApiAnswer Refuse(int status, std::string_view message) {
  return {status, "application/json", json{{"error", std::string(message)}}.dump()};
}

ApiAnswer Json(const json& body) { return {200, "application/json", body.dump()}; }

// Appended rather than added to, which GCC 12 would warn about wrongly.
std::string FactorName(std::size_t i) {
  std::string name = "x";
  return name.append(std::to_string(i + 1));
}

// Counted in bytes, so an accented letter in UTF-8 takes two of the hundred.
constexpr std::size_t kMaxRequestId = 100;
constexpr std::size_t kMaxCodeLength = 64;

// A request's factor values, checked as the factor grid checks a typed value; nothing and the
// answer to give when they are refused.
std::optional<ApiAnswer> ReadValues(const json& values, const ModelState& state,
                                    std::vector<double>& out) {
  if (!values.is_array()) return Refuse(400, class_text::kMalformed);
  // The count has to match before the loop, which uses the same index for the request's values and
  // for the variant's limits.
  if (values.size() != state.FactorValue.size()) return Refuse(400, class_text::kWrongCount);
  out.clear();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i].is_number()) return Refuse(400, class_text::kNotNumber);
    const double value = values[i].get<double>();
    // Both limits are allowed values. A NaN would pass the two comparisons, since each is false
    // for it, so finiteness is tested by itself.
    if (!std::isfinite(value) || value < state.FactorMin[i] || value > state.FactorMax[i]) {
      return Refuse(400, text::kOutOfRange);
    }
    out.push_back(value);
  }
  return std::nullopt;
}

// The id is required and must be a string of 1 to 100 bytes. Whether it has been used before is
// not judged here: that comes back from the writer as RequestIdTaken.
std::optional<ApiAnswer> ReadRequestId(const json& body, std::string& out) {
  const auto found = body.find("request_id");
  if (found == body.end() || !found->is_string()) return Refuse(400, class_text::kBadRequestId);
  out = found->get<std::string>();
  if (out.empty() || out.size() > kMaxRequestId) return Refuse(400, class_text::kBadRequestId);
  return std::nullopt;
}

// The body of a measure or a series request as a job, or the answer that refuses it.
std::optional<ApiAnswer> ReadJob(const std::string& text, const ClassStudent& student, bool series,
                                 LoggedRequest& job) {
  // With exceptions turned off, a text that is not JSON comes back as a discarded value, which the
  // next line refuses together with arrays and bare numbers.
  const json body = json::parse(text, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return Refuse(400, class_text::kMalformed);
  if (auto refused = ReadRequestId(body, job.requestId)) return refused;
  const auto found = body.find(series ? "cases" : "values");
  if (found == body.end()) return Refuse(400, class_text::kMalformed);
  // A single measurement becomes a job of one case, so that simulation and logging treat it as a
  // series of length one.
  if (!series) {
    job.cases.emplace_back();
    return ReadValues(*found, student.state, job.cases.back());
  }
  if (!found->is_array()) return Refuse(400, class_text::kMalformed);
  if (found->empty()) return Refuse(400, class_text::kEmptySeries);
  // The count is checked before the resize, so a refused series costs no memory for its cases.
  if (found->size() > kMaxSeriesCases) return Refuse(413, class_text::kTooLarge);
  job.cases.resize(found->size());
  for (std::size_t i = 0; i < found->size(); ++i) {
    // One bad case refuses the whole series; the half-filled job is then dropped by Measure.
    if (auto refused = ReadValues((*found)[i], student.state, job.cases[i])) return refused;
  }
  return std::nullopt;
}

// The results of every case with the student's variant; nothing when one cannot be computed.
bool Simulate(const ClassStudent& student, LoggedRequest& job) {
  // One generator per thread, so requests served side by side need no lock around their random
  // numbers.
  thread_local ClockSeededRandom random;
  // A copy, because the student is shared between requests and must stay at the start values that
  // Experiment reports.
  ModelState state = student.state;
  job.results.reserve(job.cases.size());
  for (const std::vector<double>& values : job.cases) {
    state.FactorValue = values;
    const Result<double> result = SimulateMeasurement(state, random);
    // The results computed so far stay in the job, so a job that failed here must not be
    // submitted.
    if (!result) return false;
    job.results.push_back(result.value());
  }
  return true;
}

}  // namespace

Result<ClassStudent> LoadClassStudent(StudentRecord record) {
  const auto definition = ParseDefinition(record.definition);
  // A definition that does not parse is carried on as a failed state, so the one check below
  // reports either failure with the student's name.
  auto state = definition ? LoadModelState(definition.value(), '.')
                          : Result<ModelState>(Error{definition.error()});
  if (!state) return Error{record.name + " kísérletleírása hibás: " + state.error()};
  return ClassStudent{std::move(record), std::move(state).value()};
}

// One student whose description cannot be loaded fails the whole class, and the error names that
// student.
Result<ClassRoom> LoadClassRoom(ClassStore& store) {
  auto info = store.Info();
  if (!info) return Error{info.error()};
  auto students = store.Students();
  if (!students) return Error{students.error()};
  ClassRoom room{std::move(info).value(), {}};
  for (StudentRecord& record : students.value()) {
    auto student = LoadClassStudent(std::move(record));
    if (!student) return Error{student.error()};
    room.students.push_back(std::move(student).value());
  }
  return room;
}

// An address is held back from its 20th failure until a minute after its first one: 20 failures in
// the first 10 seconds mean 50 more seconds of refusal. The expired count is erased here, and
// Handle asks this before it calls Failed, so the next failure starts a new minute.
bool FailedCodeGuard::Refused(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto found = counts_.find(address);
  if (found == counts_.end()) return false;
  if (clock_() - found->second.since >= std::chrono::minutes(1)) {
    counts_.erase(found);
    return false;
  }
  return found->second.failures >= kMaxFailures;
}

void FailedCodeGuard::Failed(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  // The addresses whose minute is over are forgotten, at most once a second, so that many
  // addresses (an IPv6 network has plenty) cannot grow the table beyond a minute's failures.
  if (counts_.size() >= kMaxAddresses && now - lastPruned_ >= std::chrono::seconds(1)) {
    std::erase_if(counts_, [&](const auto& entry) {
      return now - entry.second.since >= std::chrono::minutes(1);
    });
    lastPruned_ = now;
  }
  // An address already in the table keeps its entry and with it the time of its first failure, so
  // later failures do not lengthen the minute.
  auto [count, added] = counts_.try_emplace(address, Count{now, 0});
  ++count->second.failures;
}

// Only references are kept: the room, the writer and the reader must outlive this object, and the
// room's student list must not change, since pointers into it are handed out.
ClassApi::ClassApi(const ClassRoom& room, MeasureWriter& writer, ClassStore& reader)
    : room_(room), writer_(writer), reader_(reader) {}

// The database is asked at every request, so that a code given anew by `class code` works, and
// the old one stops, at once. It looks up the code's hash, which tells nothing of the code.
Result<std::optional<ClassApi::Caller>> ClassApi::Identify(const std::string& authorization) {
  // There are three outcomes: an Error when the database cannot answer, an empty optional when the
  // code is missing, malformed or unknown, and otherwise the caller. Handle counts only the empty
  // optional as a failed code, so a database fault does not lock an address out.
  constexpr std::string_view kBearer = "Bearer ";
  if (authorization.rfind(kBearer, 0) != 0) return std::optional<Caller>();
  const std::string_view code = std::string_view(authorization).substr(kBearer.size());
  // A code from NewAccessCode has 22 characters; anything over 64 is turned away before it is
  // hashed or looked up.
  if (code.empty() || code.size() > kMaxCodeLength) return std::optional<Caller>();
  std::lock_guard lock(readerMutex_);
  const auto holder = reader_.Holder(HashOfCode(code));
  if (!holder) return Error{holder.error()};
  if (!holder.value()) return std::optional<Caller>();
  // Holder 0 is the instructor, who has no student record, so the student pointer stays null.
  if (*holder.value() == 0) return std::optional<Caller>(Caller{true, nullptr});
  const ClassStudent* student = StudentById(*holder.value());
  // The code is valid but its student could not be loaded, which is reported as a fault and not as
  // a wrong code.
  if (student == nullptr) return Error{class_text::kLogUnreadable};
  return std::optional<Caller>(Caller{false, student});
}

// A student added by `class add` while the server runs is read from the database at their
// first request and kept from then on. Called with the reader locked.
const ClassStudent* ClassApi::StudentById(std::int64_t id) {
  for (const ClassStudent& student : room_.students) {
    if (student.record.id == id) return &student;
  }
  // The lock is held through the load, so two first requests of the same student cannot both build
  // an entry and replace one that is already in use.
  std::lock_guard lock(lateMutex_);
  if (const auto found = late_.find(id); found != late_.end()) return found->second.get();
  auto students = reader_.Students();
  if (!students) return nullptr;
  for (StudentRecord& record : students.value()) {
    if (record.id != id) continue;
    auto student = LoadClassStudent(std::move(record));
    if (!student) return nullptr;
    // Entries are not erased or replaced later, so the returned pointer stays good for as long as
    // this object lives.
    return (late_[id] = std::make_unique<ClassStudent>(std::move(student).value())).get();
  }
  return nullptr;
}

// Students read at start come first, then the late ones by id. The lock covers only the
// collecting; the pointers remain valid after it. It must not be called with lateMutex_ held, as
// that mutex cannot be locked twice.
std::vector<const ClassStudent*> ClassApi::AllStudents() const {
  std::vector<const ClassStudent*> all;
  for (const ClassStudent& student : room_.students) all.push_back(&student);
  std::lock_guard lock(lateMutex_);
  for (const auto& [id, student] : late_) all.push_back(student.get());
  return all;
}

ApiAnswer ClassApi::Handle(const ApiRequest& request) {
  struct Route {
    const char* path;
    const char* method;
  };
  static constexpr Route kRoutes[] = {
      {"/api/experiment", "GET"},  {"/api/measure", "POST"}, {"/api/series", "POST"},
      {"/api/log", "GET"},         {"/api/class", "GET"},    {"/api/answer", "GET"},
      {"/api/answer.png", "GET"},  {"/api/report", "GET"},   {"/api/report.csv", "GET"},
      {"/api/report.xlsx", "GET"}, {"/api/reveal", "POST"}};
  const Route* route = nullptr;
  for (const Route& r : kRoutes) {
    if (request.path == r.path) route = &r;
  }
  // An unknown path gives 404 and a known path with the wrong method 405, both before any code is
  // looked at.
  if (route == nullptr) return Refuse(404, class_text::kNotFound);
  if (request.method != route->method) return Refuse(405, class_text::kWrongMethod);
  // This stands before Identify, so a held-back address costs no database lookup, and even a valid
  // code from it is refused until the minute is over.
  if (guard_.Refused(request.address)) return Refuse(429, class_text::kTooManyFailed);
  // A request with no code at all is refused but not counted as a failed one.
  if (request.authorization.empty()) return Refuse(401, class_text::kNoCode);
  const auto identified = Identify(request.authorization);
  if (!identified) return Refuse(503, class_text::kLogUnreadable);
  const std::optional<Caller>& caller = identified.value();
  if (!caller) {
    guard_.Failed(request.address);
    return Refuse(401, class_text::kUnknownCode);
  }
  const std::string path = request.path;
  // Open to both roles. The header is only searched for the text, without weighing preferences:
  // "application/json, text/csv;q=0.1" gets CSV.
  if (path == "/api/log") return Log(*caller, request.accept.find("text/csv") != std::string::npos);
  // The prefix covers /api/reveal and the three /api/report paths. A new route that begins with
  // /api/re would become the instructor's alone.
  if (path == "/api/class" || path.rfind("/api/re", 0) == 0) {
    if (!caller->instructor) return Refuse(403, class_text::kInstructorOnly);
    if (path == "/api/class") return Overview();
    return path == "/api/reveal" ? Reveal() : Report(path);
  }
  // The instructor's caller has a null student, so this check must stay ahead of the handlers
  // below, which dereference it.
  if (caller->student == nullptr) return Refuse(403, class_text::kStudentOnly);
  if (path == "/api/experiment") return Experiment(*caller->student);
  if (path == "/api/answer") return Answer(*caller->student);
  if (path == "/api/answer.png") return AnswerPicture(*caller->student);
  return Measure(*caller->student, request.body, path == "/api/series");
}

ApiAnswer ClassApi::Experiment(const ClassStudent& student) const {
  json factors = json::array();
  const ModelState& state = student.state;
  for (std::size_t i = 0; i < state.FactorValue.size(); ++i) {
    factors.push_back({{"name", FactorName(i)},
                       {"min", state.FactorMin[i]},
                       {"max", state.FactorMax[i]},
                       {"start", state.FactorValue[i]}});
  }
  return Json({{"name", student.record.name},
               {"factors", factors},
               {"budget", room_.info.budget ? json(*room_.info.budget) : json(nullptr)},
               {"used", writer_.Used(student.record.id)},
               {"series", state.SeriesModeEnabled}});
}

ApiAnswer ClassApi::Measure(const ClassStudent& student, const std::string& body, bool series) {
  // The length is checked before parsing: 4 KiB for one measurement, 16 MiB for a series.
  if (body.size() > (series ? kMaxSeriesBody : kMaxMeasureBody)) {
    return Refuse(413, class_text::kTooLarge);
  }
  LoggedRequest job{student.record.id, {}, series, {}, {}, {}};
  if (auto refused = ReadJob(body, student, series, job)) return *refused;
  // A job that cannot be computed stops here and never reaches the writer.
  if (!Simulate(student, job)) return Refuse(400, text::kNotComputable);
  const LogOutcome outcome = writer_.Submit(std::move(job));
  switch (outcome.kind) {
    case LogOutcome::Kind::Logged:
      // The numbers are taken from the outcome, since the job and its results have been moved into
      // Submit.
      return series ? Json({{"results", outcome.results}})
                    : Json({{"result", outcome.results.front()}});
    case LogOutcome::Kind::BudgetShort:
      return Refuse(409, series ? class_text::kBudgetShort : class_text::kBudgetSpent);
    case LogOutcome::Kind::RequestIdTaken:
      return Refuse(400, class_text::kRequestIdTaken);
    case LogOutcome::Kind::Busy:
      return Refuse(429, class_text::kTooMany);
    case LogOutcome::Kind::LogFailed:
      break;
  }
  return Refuse(503, text::kSaveFailed);
}

// An id that belongs to no loaded student gives an empty name. The search takes lateMutex_ through
// AllStudents, so the caller must not hold it.
const std::string& ClassApi::NameOf(std::int64_t student) const {
  static const std::string kNobody;
  for (const ClassStudent* s : AllStudents()) {
    if (s->record.id == student) return s->record.name;
  }
  return kNobody;
}

ApiAnswer ClassApi::Log(const Caller& caller, bool csv) {
  // Starts as an error only so that it can be assigned inside the locked block. The lock ends
  // before the answer is built, so a long log does not hold up other callers' identification.
  Result<std::vector<LoggedRequest>> requests = Error{};
  {
    std::lock_guard lock(readerMutex_);
    // No id asks for the whole class's log; a student's id limits it to their own requests.
    requests = reader_.Log(
        caller.instructor ? std::nullopt : std::optional<std::int64_t>(caller.student->record.id));
  }
  if (!requests) return Refuse(503, class_text::kLogUnreadable);
  return csv ? LogTable(requests.value(), caller.instructor)
             : LogJson(requests.value(), caller.instructor);
}

// One entry per measurement: a series gives one for each of its cases.
ApiAnswer ClassApi::LogJson(const std::vector<LoggedRequest>& requests, bool names) const {
  json list = json::array();
  for (const LoggedRequest& r : requests) {
    for (std::size_t c = 0; c < r.cases.size(); ++c) {
      json row = {{"request_id", r.requestId},
                  {"time", r.time},
                  {"values", r.cases[c]},
                  {"result", r.results[c]}};
      if (names) row["name"] = NameOf(r.student);
      list.push_back(std::move(row));
    }
  }
  return Json({{"measurements", list}});
}

// The result file's variables, X1..Xn and EREDMENY, with the time and the request beside them.
ApiAnswer ClassApi::LogTable(const std::vector<LoggedRequest>& requests, bool names) const {
  std::string text = names ? "nev,ido,request_id" : "ido,request_id";
  const std::size_t factors = room_.students.front().state.FactorValue.size();
  for (std::size_t i = 0; i < factors; ++i) text.append(",X").append(std::to_string(i + 1));
  text += ",EREDMENY\n";
  for (const LoggedRequest& r : requests) {
    for (std::size_t c = 0; c < r.cases.size(); ++c) {
      if (names) text += CsvField(NameOf(r.student), ',') + ',';
      // Names and request ids are free text that may hold a comma, so they go through CsvField. A
      // row reads name, time, request id, factor values, result, with the name left out for a
      // student.
      text += r.time + ',' + CsvField(r.requestId, ',');
      for (double v : r.cases[c]) text += ',' + ShortestText(v);
      text += ',' + ShortestText(r.results[c]) + '\n';
    }
  }
  return {200, "text/csv; charset=utf-8", text};
}

namespace {

// An extreme of the measured value without error and its place in natural units; null where the
// value is unbounded or cannot be computed everywhere.
json ExtremeJson(const ModelState& state, const std::optional<SurfacePoint>& point) {
  if (!point) return nullptr;
  json place = json::object();
  // Factor numbers count from 1 while FactorName takes an index from 0: FactorA 2 becomes index 1,
  // which is written as "x2".
  place[FactorName(static_cast<std::size_t>(state.FactorA - 1))] = point->a;
  place[FactorName(static_cast<std::size_t>(state.FactorB - 1))] = point->b;
  return {{"value", NoErrorValue(state.TransformKind, point->y)}, {"place", place}};
}

}  // namespace

// The flag is read at every request, so that `class reveal` reaches a running server at once.
std::optional<ApiAnswer> ClassApi::RefusedBeforeReveal() {
  // Gives nothing once the answers are revealed, and otherwise the refusal to send. A flag that
  // cannot be read refuses too, so a database fault does not show the answers early.
  Result<bool> revealed = Error{};
  {
    std::lock_guard lock(readerMutex_);
    revealed = reader_.Revealed();
  }
  if (!revealed) return Refuse(503, class_text::kLogUnreadable);
  if (!revealed.value()) return Refuse(403, class_text::kNotRevealed);
  return std::nullopt;
}

ApiAnswer ClassApi::Answer(const ClassStudent& student) {
  if (auto refused = RefusedBeforeReveal()) return *refused;
  const MeasuredExtremes extremes = FindMeasuredExtremes(student.state);
  return Json({{"largest", ExtremeJson(student.state, extremes.largest)},
               {"smallest", ExtremeJson(student.state, extremes.smallest)}});
}

// The student's surface with their own runs, as `class report --pictures` draws it.
ApiAnswer ClassApi::AnswerPicture(const ClassStudent& student) {
  if (auto refused = RefusedBeforeReveal()) return *refused;
  Result<std::vector<LoggedRequest>> log = Error{};
  {
    // Locked only now, because RefusedBeforeReveal takes the same mutex itself and it cannot be
    // locked twice by one thread.
    std::lock_guard lock(readerMutex_);
    log = reader_.Log(student.record.id);
  }
  if (!log) return Refuse(503, class_text::kLogUnreadable);
  std::string picture = DrawStudentPicture(student.record.name, student.state, log.value());
  if (picture.empty()) return Refuse(503, class_text::kPictureFailed);
  return {200, "image/png", std::move(picture)};
}

// `class reveal`, from the instructor's page.
ApiAnswer ClassApi::Reveal() {
  std::lock_guard lock(readerMutex_);
  // SetRevealed returns something that tests true on failure, so this branch is the error and the
  // line after it the success.
  if (reader_.SetRevealed(true)) return Refuse(503, text::kSaveFailed);
  return Json({{"revealed", true}});
}

// The rows `class report` computes: as JSON for the page, or as the files `--out` writes.
ApiAnswer ClassApi::Report(const std::string& path) {
  Result<ClassReport> report = Error{};
  {
    std::lock_guard lock(readerMutex_);
    // The whole report is computed under the reader's lock, so other database reads wait for it;
    // turning it into JSON or a file happens after the lock is released.
    report = ReportClass(reader_);
  }
  if (!report) return Refuse(503, class_text::kLogUnreadable);
  if (path == "/api/report") {
    Result<bool> revealed = Error{};
    {
      // The flag is read under a second lock, so a reveal that arrives between the two reads
      // already shows in this answer.
      std::lock_guard lock(readerMutex_);
      revealed = reader_.Revealed();
    }
    if (!revealed) return Refuse(503, class_text::kLogUnreadable);
    const ReportTable table = ReportFileTable(report.value());
    return Json({{"columns", table.names}, {"rows", table.rows}, {"revealed", revealed.value()}});
  }
  const bool xlsx = path == "/api/report.xlsx";
  const auto file = ReportFileBytes(report.value(), xlsx ? "xlsx" : "csv");
  if (!file) return Refuse(503, file.error());
  return {200,
          xlsx ? "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
               : "text/csv; charset=utf-8",
          file.value()};
}

// Needs no database read: the counts come from the writer. A student added while the server runs
// appears here only after their first request, when StudentById has loaded them.
ApiAnswer ClassApi::Overview() const {
  json students = json::array();
  for (const ClassStudent* s : AllStudents()) {
    students.push_back({{"name", s->record.name}, {"used", writer_.Used(s->record.id)}});
  }
  return Json({{"budget", room_.info.budget ? json(*room_.info.budget) : json(nullptr)},
               {"students", students}});
}

}  // namespace meresszim
