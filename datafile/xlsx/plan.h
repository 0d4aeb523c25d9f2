#pragma once
// A part's markup rewritten by a plan: ranges of the markup as read to copy, and texts to insert
// between them. The plan only goes forward: each step starts where the last one ended; a range
// that would end behind that place, or past the markup's end, is refused, and with it the whole
// rewrite, so that no edit can copy a piece twice, splice a text into markup already passed or
// lose what follows. The markup is read again piece by piece as the plan goes, and what the plan
// makes is handed on in pieces: neither is held whole.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "datafile/byte_sink.h"
#include "datafile/failure.h"

namespace meresszim::datafile {

class MarkupPlan {
 public:
  // The markup's `length` bytes, from `next` in pieces, then an empty one.
  using NextPiece = std::function<Outcome<std::string_view>()>;
  MarkupPlan(NextPiece next, std::uint32_t length, const ByteSink& sink);

  // Where the plan stands in the markup.
  std::uint32_t at() const { return at_; }
  // Copies the markup from where the plan stands up to `to`.
  void CopyTo(std::uint32_t to);
  // Leaves the markup from where the plan stands up to `to` out.
  void SkipTo(std::uint32_t to);
  void Insert(std::string_view text);

  // Copies the rest and reads the markup to its end, so that damage to it shows. The length of
  // what was made, or the first failure: a step that went back or past the end, markup shorter
  // than its length or damaged, or the sink's.
  Outcome<std::uint64_t> Finish();

 private:
  bool Forward(std::uint32_t to);
  std::string_view Span(std::uint32_t from, std::uint32_t to);
  void ReadPiece();
  void LetGoBefore(std::uint32_t from);
  void FlushWhenFull();
  void Flush();

  NextPiece next_;
  std::uint32_t length_;
  const ByteSink& sink_;
  std::uint32_t at_ = 0;
  std::string held_;  // the markup from kept_ on
  std::uint32_t kept_ = 0;
  std::string out_;  // made and not yet handed on
  std::uint64_t made_ = 0;
  MaybeFailure failed_;
};

}  // namespace meresszim::datafile
