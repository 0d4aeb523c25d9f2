// A file copied between the formats through the library keeps names, order, values and blanks.

#include <gtest/gtest.h>

#include <limits>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::Contents;
using testing::kBlank;

struct RoundTrip {
  const char* name;
  Contents contents;
  // Names the case in test output.
  friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }
};

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, StaToCsvAndBackKeepsEverything) {
  testing::TempFolder folder;
  const Contents& original = GetParam().contents;
  testing::WriteContents(folder.File("a.sta"), original);
  testing::WriteContents(folder.File("b.csv"), testing::ReadContents(folder.File("a.sta")));
  testing::WriteContents(folder.File("c.sta"), testing::ReadContents(folder.File("b.csv")));
  const Contents back = testing::ReadContents(folder.File("c.sta"));
  EXPECT_EQ(back, original) << testing::Describe(back);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoundTripTest,
    ::testing::Values(
        RoundTrip{
            "ResultFile",
            {{"X1", "X2", "X3", "EREDMENY"}, {{120, 350, 50, 765.4834}, {13, 250, 42, 317.18}}}},
        RoundTrip{"BlanksAnywhere", {{"A", "B"}, {{kBlank, 1}, {2, kBlank}, {kBlank, kBlank}}}},
        RoundTrip{"ExactDigits",
                  {{"V"},
                   {{0.1 + 0.2},
                    {-0.0},
                    {5e-324},
                    {std::numeric_limits<double>::max()},
                    {-1.7976931348623157e308},
                    {123456789012345678.0},
                    {1e-7}}}},
        RoundTrip{"NamesThatNeedQuotes", {{"a,b", "c;d", "e\"f", " g "}, {{1, 2, 3, 4}}}},
        RoundTrip{"NoCases", {{"A", "B"}, {}}}, RoundTrip{"NoVariables", {{}, {{}, {}, {}}}},
        RoundTrip{"OneVariableBlankCases", {{"Y"}, {{kBlank}, {1.5}, {kBlank}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace meresszim
