/*
 * Chooses the catalogue's message or title for a failure of the engine; the wording itself stays
 * in the catalogue.
 */
#include "series/failure_texts.h"

#include "text/messages.h"

namespace meresszim {
namespace {

text::OpenRefusal RefusalOf(StaFailure kind) {
  switch (kind) {
    case StaFailure::Locked:
      return text::OpenRefusal::Locked;
    case StaFailure::NotDataFile:
      return text::OpenRefusal::NotDataFile;
    // Kinds without a case of their own get the general refusal, including any added to StaFailure
    // later.
    default:
      return text::OpenRefusal::Other;
  }
}

}  // namespace

std::string OpenFailureText(StaFailure kind, std::string_view reason) {
  return text::OpenFailureText(RefusalOf(kind), reason);
}

// Call it on the thread where opening failed, before another operation fails there.
std::string LastOpenFailureText() { return OpenFailureText(StaLastFailure(), StaLastError()); }

std::string_view SeriesFailureTitle(const SeriesFailure& failure) {
  return failure.kind == SeriesFailure::Kind::NotSaved ? text::kFileErrorTitle
                                                       : text::kBadDataTitle;
}

std::string SeriesFailureText(const SeriesFailure& failure) {
  return text::WithReason(failure.headline, failure.reason);
}

}  // namespace meresszim
