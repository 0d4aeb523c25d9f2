#pragma once
// The one writer of the class log. Requests from many students wait in one queue; the writer
// takes all that wait, logs them in one transaction and commits once, so that they share one
// wait for the disk; only then is each request answered. A retried request id gets its logged
// answer again, uncharged; the budget is checked here, where the requests are in one order.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "classroom/class_store.h"

namespace meresszim {

struct LogOutcome {
  enum class Kind { Logged, BudgetShort, RequestIdTaken, Busy, LogFailed } kind = Kind::Logged;
  std::vector<double> results;  // when Logged: those logged first under the request id
};

class MeasureWriter {
 public:
  // `used`: how many measurements each student had logged when the log was opened.
  MeasureWriter(ClassStore& store, std::optional<std::int64_t> budget,
                std::map<std::int64_t, std::int64_t> used);
  ~MeasureWriter();  // answers what waits, then stops
  MeasureWriter(const MeasureWriter&) = delete;
  MeasureWriter& operator=(const MeasureWriter&) = delete;

  // Blocks until the job is committed or refused.
  // The job's results are computed already; its time is set here.
  LogOutcome Submit(LoggedRequest job);
  std::int64_t Used(std::int64_t student) const;

  // Requests waiting beyond this are refused at once (Busy): a queue that long means the disk
  // cannot keep up, and waiting longer helps nobody.
  static constexpr std::size_t kMaxWaiting = 8192;

 private:
  struct Waiting {
    LoggedRequest job;
    std::promise<LogOutcome> answer;
  };
  void Run();
  void WriteBatch(std::deque<Waiting>& batch);
  LogOutcome LogOne(LoggedRequest& job, std::map<std::int64_t, std::int64_t>& pending,
                    const std::string& time);

  ClassStore& store_;
  const std::optional<std::int64_t> budget_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Waiting> queue_;
  std::map<std::int64_t, std::int64_t> used_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace meresszim
