#pragma once
// The catalogue's words (text/messages.h) for what the engine reports: a data file that the
// library would not open or create, and a series run that failed. Every face shows these.

#include <string>
#include <string_view>

#include "datafile/sta.h"
#include "series/series_run.h"

namespace meresszim {

// The message for a file that would not open or be created, from the library's kind of failure
// and its reason.
std::string OpenFailureText(StaFailure kind, std::string_view reason);
// The same for the last failing operation of this thread (StaLastFailure, StaLastError).
std::string LastOpenFailureText();

// The title of the box that reports a failed series run: a file error when the results were not
// saved, bad data otherwise (a case gave no measurement, the file holds results already).
std::string_view SeriesFailureTitle(const SeriesFailure& failure);
// Its text: the headline, an empty line and the reason.
std::string SeriesFailureText(const SeriesFailure& failure);

}  // namespace meresszim
