// A file copied between the formats through the library keeps names, order, values and blanks;
// a format that cannot hold a name or a value refuses the copy, naming it, and writes nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datafile/file_formats.h"
#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::Contents;
using testing::kBlank;

struct RoundTrip {
  const char* name;
  Contents contents;
  std::string refusedBy = "";  // the extensions of the formats that cannot hold it
  // Names the case in test output.
  friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }
};

using FormatPair = std::pair<std::string, std::string>;

// Every ordered pair of two formats, by extension.
std::vector<FormatPair> FormatPairs() {
  std::vector<std::string> formats;
  for (const std::string& extension : testing::EveryExtension())
    formats.push_back(extension.substr(1));
  std::vector<FormatPair> pairs;
  for (const std::string& from : formats) {
    for (const std::string& to : formats) {
      if (from != to) pairs.emplace_back(from, to);
    }
  }
  return pairs;
}

// Saves the file at `from` as `to`, as the convert command does.
StaStatus SaveAs(const std::string& from, const std::string& to) {
  const StaHandle file = StaOpenFile(from.c_str());
  if (file == 0) return -1;
  const StaStatus status = StaSaveFileAs(file, to.c_str());
  StaCloseFile(file);
  return status;
}

bool Refuses(const RoundTrip& table, const std::string& extension) {
  return table.refusedBy.find("." + extension + " ") != std::string::npos;
}

class RoundTripTest : public ::testing::TestWithParam<std::tuple<RoundTrip, FormatPair>> {};

TEST_P(RoundTripTest, ToAnotherFormatAndBackKeepsEverythingOrRefuses) {
  const auto& [table, formats] = GetParam();
  const auto& [from, to] = formats;
  testing::TempFolder folder;
  const Contents& original = table.contents;
  const Contents expected =
      testing::AsReadFrom(testing::AsReadFrom(original, "." + from), "." + to);
  testing::WriteContents(folder.File("a." + from), original);
  const std::string copy = folder.File("b." + to);
  const StaStatus status = SaveAs(folder.File("a." + from), copy);
  if (Refuses(table, to)) {
    EXPECT_NE(status, 0);
    EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument);
    EXPECT_THAT(StaLastError(), ::testing::HasSubstr("fájl nem készült el"));
    EXPECT_FALSE(std::filesystem::exists(copy));
    return;
  }
  ASSERT_EQ(status, 0) << StaLastError();
  const Contents copied = testing::ReadContents(copy);
  EXPECT_EQ(copied, expected) << testing::Describe(copied);
  ASSERT_EQ(SaveAs(copy, folder.File("c." + from)), 0) << StaLastError();
  const Contents back = testing::ReadContents(folder.File("c." + from));
  EXPECT_EQ(back, expected) << testing::Describe(back);
}

std::vector<RoundTrip> Tables() {
  return {
      RoundTrip{
          "ResultFile",
          {{"X1", "X2", "X3", "EREDMENY"}, {{120, 350, 50, 765.4834}, {13, 250, 42, 317.18}}}},
      RoundTrip{"BlanksAnywhere", {{"A", "B"}, {{kBlank, 1}, {2, kBlank}, {kBlank, kBlank}}}},
      RoundTrip{"ExactDigits",
                {{"V"},
                 {{0.1 + 0.2},
                  {-0.0},
                  {5e-324},
                  {0x1.fffffffffffffp+1022},
                  {-1.797693134862315e308},
                  {123456789012345678.0},
                  {1e-7}}}},
      // The largest reals: .sav marks a blank cell with the lowest, .dta its blanks with
      // all reals from 2^1023 up.
      RoundTrip{"Extremes",
                {{"V"}, {{std::numeric_limits<double>::max()}, {-1.7976931348623157e308}}},
                ".sav .dta "},
      // The largest alone: a .sav file would read it back as a blank too.
      RoundTrip{"Largest", {{"V"}, {{std::numeric_limits<double>::max()}}}, ".sav .dta "},
      RoundTrip{
          "NamesThatNeedQuotes", {{"a,b", "c;d", "e\"f", " g "}, {{1, 2, 3, 4}}}, ".sav .dta "},
      RoundTrip{"AccentedNames", {{"hőfok", "nyomás"}, {{1, 2}}}},
      RoundTrip{"NoCases", {{"A", "B"}, {}}},
      RoundTrip{"NoVariables", {{}, {{}, {}, {}}}, ".sav .dta "},
      RoundTrip{"OneVariableBlankCases", {{"Y"}, {{kBlank}, {1.5}, {kBlank}}}},
  };
}

// Every table with every ordered pair of formats that starts from one that can hold it: from a
// format that cannot, there is no file to copy.
std::vector<std::tuple<RoundTrip, FormatPair>> RoundTrips() {
  std::vector<std::tuple<RoundTrip, FormatPair>> trips;
  for (const RoundTrip& table : Tables()) {
    for (const FormatPair& formats : FormatPairs()) {
      if (!Refuses(table, formats.first)) trips.emplace_back(table, formats);
    }
  }
  return trips;
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTripTest, ::testing::ValuesIn(RoundTrips()),
                         [](const auto& info) {
                           const FormatPair& formats = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" + formats.first +
                                  "_" + formats.second;
                         });

// The texts of the cells, with blanks where a cell holds none.
std::vector<std::string> Texts(const std::string& path) {
  std::vector<std::string> texts;
  const StaHandle file = StaOpenFile(path.c_str());
  EXPECT_NE(file, 0) << StaLastError();
  for (std::int32_t caseNo = 1; caseNo <= StaGetNCases(file); ++caseNo) {
    for (std::int16_t var = 1; var <= StaGetNVars(file); ++var) {
      texts.push_back(StaGetText(file, var, caseNo).value_or(""));
    }
  }
  StaCloseFile(file);
  return texts;
}

// A .csv file with text cells travels through every format that holds text and back.
TEST(TextRoundTrip, TextCellsTravelThroughEveryFormatThatHoldsText) {
  testing::TempFolder folder;
  const std::string start = folder.File("start.csv");
  testing::WriteBytes(start, "Minta;X1;Megjegyzés\n-+0;13;\"első, \"\"próba\"\"\"\n++-;240;\n");
  std::string previous = start;
  for (const StaFileFormat& format : StaFileFormats()) {
    if (!format.holdsText || !format.newFiles) continue;
    const std::string extension(format.extension);
    const std::string next = folder.File("next" + extension);
    ASSERT_EQ(SaveAs(previous, next), 0) << extension << ": " << StaLastError();
    EXPECT_EQ(Texts(next), Texts(start)) << extension;
    EXPECT_EQ(testing::ReadContents(next), testing::ReadContents(start)) << extension;
    previous = next;
  }
  EXPECT_EQ(Texts(start), (std::vector<std::string>{"-+0", "", "első, \"próba\"", "++-", "", ""}));
}

}  // namespace
}  // namespace meresszim
