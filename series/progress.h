#pragma once
// How a long piece of work tells its caller how far it has come.

#include <cstdint>
#include <functional>

namespace meresszim {

// The share of a long piece of work done: called after each step with the steps done so far and
// the steps in all; the last call has done == total.
using ProgressReport = std::function<void(std::int64_t done, std::int64_t total)>;

}  // namespace meresszim
