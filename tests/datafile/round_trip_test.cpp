// A file copied between the formats through the library keeps names, order, values and blanks.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

using FormatPair = std::pair<std::string, std::string>;

// Every ordered pair of two formats, by extension.
std::vector<FormatPair> FormatPairs() {
  const std::vector<std::string> formats = {"sta", "csv", "xlsx"};
  std::vector<FormatPair> pairs;
  for (const std::string& from : formats) {
    for (const std::string& to : formats) {
      if (from != to) pairs.emplace_back(from, to);
    }
  }
  return pairs;
}

class RoundTripTest : public ::testing::TestWithParam<std::tuple<RoundTrip, FormatPair>> {};

TEST_P(RoundTripTest, ToAnotherFormatAndBackKeepsEverything) {
  const auto& [table, formats] = GetParam();
  const auto& [from, to] = formats;
  testing::TempFolder folder;
  const Contents& original = table.contents;
  testing::WriteContents(folder.File("a." + from), original);
  testing::WriteContents(folder.File("b." + to), testing::ReadContents(folder.File("a." + from)));
  testing::WriteContents(folder.File("c." + from), testing::ReadContents(folder.File("b." + to)));
  const Contents back = testing::ReadContents(folder.File("c." + from));
  EXPECT_EQ(back, original) << testing::Describe(back);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoundTripTest,
    ::testing::Combine(
        ::testing::Values(
            RoundTrip{"ResultFile",
                      {{"X1", "X2", "X3", "EREDMENY"},
                       {{120, 350, 50, 765.4834}, {13, 250, 42, 317.18}}}},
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
        ::testing::ValuesIn(FormatPairs())),
    [](const auto& info) {
      const FormatPair& formats = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + "_" + formats.first + "_" + formats.second;
    });

}  // namespace
}  // namespace meresszim
