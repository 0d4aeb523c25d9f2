/*
 * Passes measurement jobs from many calling threads to one writer thread and hands each its
 * outcome. Submit queues a job with a promise and blocks on the future; Run swaps the whole queue
 * out, and WriteBatch calls LogOne for each job between Begin and Commit. One mutex guards the
 * queue, the stop flag and the used counts, but it is not held during store calls, so others can
 * queue while the disk works.
 */
#include "classroom/measure_writer.h"

#include <chrono>
#include <ctime>

namespace meresszim {
namespace {

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  // Adding 1000 and dropping the first digit pads to three places: 7 becomes 1007, then "007".
  const std::string ms = std::to_string(1000 + millis).substr(1);
  return std::string(text, length) + "." + ms + "Z";
}

}  // namespace

MeasureWriter::MeasureWriter(ClassStore& store, std::optional<std::int64_t> budget,
                             std::map<std::int64_t, std::int64_t> used)
    : store_(store), budget_(budget), used_(std::move(used)), thread_([this] { Run(); }) {}

MeasureWriter::~MeasureWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

LogOutcome MeasureWriter::Submit(LoggedRequest job) {
  std::future<LogOutcome> answer;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= kMaxWaiting) return {LogOutcome::Kind::Busy, {}};
    queue_.push_back({std::move(job), {}});
    // Taken under the lock, before the writer can swap the queue away and back() no longer means
    // this job.
    answer = queue_.back().answer.get_future();
  }
  wake_.notify_one();
  return answer.get();
}

std::int64_t MeasureWriter::Used(std::int64_t student) const {
  std::lock_guard lock(mutex_);
  const auto found = used_.find(student);
  return found == used_.end() ? 0 : found->second;
}

void MeasureWriter::Run() {
  for (;;) {
    std::deque<Waiting> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Awake with an empty queue means stopping; jobs still queued at that point are written
      // first.
      if (queue_.empty()) return;
      batch.swap(queue_);
    }
    WriteBatch(batch);
  }
}

void MeasureWriter::WriteBatch(std::deque<Waiting>& batch) {
  std::vector<LogOutcome> outcomes;
  std::map<std::int64_t, std::int64_t> pending;  // charged in this transaction
  bool failed = store_.Begin().has_value();
  const std::string time = UtcNow();
  for (Waiting& waiting : batch) {
    if (failed) break;
    outcomes.push_back(LogOne(waiting.job, pending, time));
    failed = outcomes.back().kind == LogOutcome::Kind::LogFailed;
  }
  if (!failed) failed = store_.Commit().has_value();
  // One failure fails the whole batch: the rollback also undoes jobs that LogOne had already
  // accepted.
  if (failed) {
    store_.Rollback();
    for (Waiting& waiting : batch) waiting.answer.set_value({LogOutcome::Kind::LogFailed, {}});
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Charged after the commit and before the answers, so a student who has an answer finds it
    // counted in Used.
    for (const auto& [student, count] : pending) used_[student] += count;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].answer.set_value(std::move(outcomes[i]));
}

LogOutcome MeasureWriter::LogOne(LoggedRequest& job, std::map<std::int64_t, std::int64_t>& pending,
                                 const std::string& time) {
  const auto logged = store_.Logged(job.student, job.requestId);
  if (!logged) return {LogOutcome::Kind::LogFailed, {}};
  if (logged.value()) {
    if (logged.value()->series != job.series) return {LogOutcome::Kind::RequestIdTaken, {}};
    return {LogOutcome::Kind::Logged, logged.value()->results};
  }
  const auto count = static_cast<std::int64_t>(job.cases.size());
  // With a budget of 10, 6 used and 3 pending, a series of 2 makes 11 and is refused, while 1 case
  // fits. Used locks the mutex, so the caller must not hold it.
  if (budget_ && Used(job.student) + pending[job.student] + count > *budget_) {
    return {LogOutcome::Kind::BudgetShort, {}};
  }
  job.time = time;
  if (store_.Append(job)) return {LogOutcome::Kind::LogFailed, {}};
  pending[job.student] += count;
  return {LogOutcome::Kind::Logged, std::move(job.results)};
}

}  // namespace meresszim
