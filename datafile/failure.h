#pragma once
// How the parts of the data-file library report a failure: its kind and a Hungarian text that
// the window can show as it stands. No exception leaves the library.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "datafile/failure_kind.h"

namespace meresszim::datafile {

struct Failure {
  StaFailure kind = StaFailure::None;
  std::string message;
};

// What a step that has no value to give reports: nothing when it succeeded, else its failure.
// A caller that drops one unread would lose the failure, so the compiler warns of it.
class [[nodiscard]] MaybeFailure : public std::optional<Failure> {
 public:
  using std::optional<Failure>::optional;
};

// A value, or the failure that kept it from being made; as above, never dropped unread.
template <typename T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  Failure& failure() { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// The file is not a data file of ours or is damaged; `reason` says what was found.
Failure NotDataFile(const std::string& reason);
// A system call failed with `error` (an errno value) while `doing` ("A fájl írása", ...).
Failure IoFailure(const std::string& doing, int error);
Failure LockedFailure();
// The file holds more cells than one open file may hold, or does not fit in memory.
Failure TooMuchData();
Failure NoRoomInMemory();
Failure BadArgument(std::string message);

}  // namespace meresszim::datafile
