#include "datafile/xlsx/plan.h"

#include <algorithm>

namespace meresszim::datafile {
namespace {

// What is made is handed on in pieces of about this length, and markup passed is let go of
// once this much of it is held.
constexpr std::uint32_t kPieceLength = std::uint32_t{1} << 20;

Failure GoesBack() {
  return NotDataFile("a munkalap részei nem olyan sorrendben állnak, hogy a program átírhassa");
}

}  // namespace

MarkupPlan::MarkupPlan(NextPiece next, std::uint32_t length, const ByteSink& sink)
    : next_(std::move(next)), length_(length), sink_(sink) {
  out_.reserve(kPieceLength + kPieceLength / 4);
}

void MarkupPlan::CopyTo(std::uint32_t to) {
  if (!Forward(to)) return;
  while (!failed_ && at_ < to) {
    const std::uint32_t end = std::min(to, at_ + kPieceLength);
    out_ += Span(at_, end);
    at_ = end;
    FlushWhenFull();
  }
}

void MarkupPlan::SkipTo(std::uint32_t to) {
  if (Forward(to)) at_ = to;
}

void MarkupPlan::Insert(std::string_view text) {
  if (failed_) return;
  out_ += text;
  FlushWhenFull();
}

Outcome<std::uint64_t> MarkupPlan::Finish() {
  CopyTo(length_);
  while (!failed_) {
    Outcome<std::string_view> piece = next_();
    if (!piece.ok()) failed_ = piece.failure();
    if (piece.ok() && piece.value().empty()) break;
  }
  Flush();
  if (failed_) return *failed_;
  return made_;
}

bool MarkupPlan::Forward(std::uint32_t to) {
  if (!failed_ && (to < at_ || to > length_)) failed_ = GoesBack();
  return !failed_;
}

// The markup [from, to), read on as far as it reaches; `from` is never before an earlier one.
// Empty once the plan has failed.
std::string_view MarkupPlan::Span(std::uint32_t from, std::uint32_t to) {
  LetGoBefore(from);
  while (!failed_ && kept_ + held_.size() < to) ReadPiece();
  if (failed_) return {};
  return std::string_view(held_).substr(from - kept_, to - from);
}

void MarkupPlan::ReadPiece() {
  Outcome<std::string_view> piece = next_();
  if (!piece.ok()) {
    failed_ = piece.failure();
  } else if (piece.value().empty()) {
    failed_ = NotDataFile("a munkalap megrövidült");
  } else {
    held_ += piece.value();
  }
}

// Drops the markup before `from` once there is enough of it to be worth moving what follows.
// Markup that the plan left out without reading it (the rows of deleted cases) is read and
// dropped on the way.
void MarkupPlan::LetGoBefore(std::uint32_t from) {
  while (!failed_ && kept_ + held_.size() < from) {
    kept_ += static_cast<std::uint32_t>(held_.size());
    held_.clear();
    ReadPiece();
  }
  if (!failed_ && from - kept_ >= kPieceLength) {
    held_.erase(0, from - kept_);
    kept_ = from;
  }
}

void MarkupPlan::FlushWhenFull() {
  if (out_.size() >= kPieceLength) Flush();
}

void MarkupPlan::Flush() {
  made_ += out_.size();
  if (!failed_ && !out_.empty()) failed_ = sink_(out_);
  out_.clear();
}

}  // namespace meresszim::datafile
