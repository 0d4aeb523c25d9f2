#pragma once
// The error style of model/, series/ and the command line: a value, or a Hungarian message that
// the window and the command line can show as it stands. No exception crosses a layer.
//
// datafile/ keeps the calling style of its operations instead (datafile/sta.h): a status or a
// handle of 0, with the kind of failure and its message read from StaLastFailure() and
// StaLastError(); inside the library, datafile/failure.h carries the same kind and message.
// A caller that turns a data-file failure into an Error takes StaLastError() as its message.

#include <string>
#include <utility>
#include <variant>

namespace meresszim {

struct Error {
  std::string message;
};

template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const std::string& error() const { return std::get<Error>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

}  // namespace meresszim
