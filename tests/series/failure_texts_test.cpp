// The words every face shows for a data file that would not open: the kind of the library's
// failure chooses the message, and the library's reason always follows it.

#include "series/failure_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace meresszim {
namespace {

// One row of the table: the failure kind handed to OpenFailureText and the whole text it must give
// when the library's reason is "OK".
struct OpenFailureCase {
  StaFailure kind;
  std::string expected;
};

class OpenFailureWords : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureWords, NameTheKindAndGiveTheReason) {
  EXPECT_EQ(OpenFailureText(GetParam().kind, "OK"), GetParam().expected);
}

// Shared by Io, TooLarge and BadArgument, which get the general headline, a blank line and then
// the reason.
const std::string kFailed = "A fájl megnyitása NEM sikerült !\r\n\r\nOK";

// Locked keeps the general headline and puts its advice between the blank line and the reason.
// NotDataFile has a sentence of its own instead, with a single line break before the reason.
INSTANTIATE_TEST_SUITE_P(
    EachKind, OpenFailureWords,
    ::testing::Values(
        OpenFailureCase{StaFailure::Locked,
                        "A fájl megnyitása NEM sikerült !\r\n\r\nZárja be az adatfájlt a "
                        "Statistica programban.\r\nOK"},
        OpenFailureCase{StaFailure::NotDataFile,
                        "A fájl nem nyitható meg: ismeretlen formátumú vagy sérült "
                        "adatfájl.\r\nOK"},
        OpenFailureCase{StaFailure::Io, kFailed}, OpenFailureCase{StaFailure::TooLarge, kFailed},
        OpenFailureCase{StaFailure::BadArgument, kFailed}));

// NoResult and ResultsPresent share one title, and NotSaved has the other. The text joins headline
// and reason with a blank line.
TEST(SeriesFailureWords, ACaseWithoutAResultIsBadDataAndAFailedSaveAFileError) {
  const SeriesFailure noResult{SeriesFailure::Kind::NoResult, "Fent.", "Lent."};
  const SeriesFailure notSaved{SeriesFailure::Kind::NotSaved, "Fent.", "Lent."};
  EXPECT_EQ(SeriesFailureTitle(noResult), "Hibás adat");
  EXPECT_EQ(SeriesFailureTitle(notSaved), "Fájlkezelési hiba");
  EXPECT_EQ(SeriesFailureTitle({SeriesFailure::Kind::ResultsPresent, "Fent.", "Lent."}),
            "Hibás adat");
  EXPECT_EQ(SeriesFailureText(notSaved), "Fent.\r\n\r\nLent.");
}

}  // namespace
}  // namespace meresszim
