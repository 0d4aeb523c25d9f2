#include "text/exact_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "tests/text/exact_number_cases.h"

namespace meresszim {
namespace {

using namespace exact_number_cases;

// Both the C++ library's conversions and the C library's stand-ins answer the one table.
struct Conversions {
  const char* name;
  std::string (*shortest)(double);
  std::string (*rounded)(double, Notation, int);
  std::optional<double> (*parse)(std::string_view);
};

class ExactNumber : public testing::TestWithParam<Conversions> {};

TEST_P(ExactNumber, WritesTheTableTexts) {
  for (const ShortestCase& c : kShortest) {
    EXPECT_EQ(GetParam().shortest(c.value), c.text);
  }
  for (const RoundedCase& c : kRounded) {
    EXPECT_EQ(GetParam().rounded(c.value, c.notation, c.precision), c.text);
  }
}

TEST_P(ExactNumber, ReadsTheTableTexts) {
  for (const ParseCase& c : kParsed) {
    const std::optional<double> value = GetParam().parse(c.text);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
    if (value) {
      EXPECT_EQ(*value, *c.value) << c.text;
      EXPECT_EQ(std::signbit(*value), std::signbit(*c.value)) << c.text;
    }
  }
  const std::optional<double> nan = GetParam().parse("nan");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

INSTANTIATE_TEST_SUITE_P(
    BothLibraries, ExactNumber,
    testing::Values(Conversions{"charconv", ShortestText, RoundedText, NumberOfText},
                    Conversions{"c_library", c_library::ShortestText, c_library::RoundedText,
                                c_library::NumberOfText}),
    [](const testing::TestParamInfo<Conversions>& info) { return std::string(info.param.name); });

// Beyond the table: doubles spread over every exponent write the same shortest text both ways,
// and that text reads back to the very same double.
TEST(ExactNumberStandIns, AgreeWithCharconvOnSpreadDoubles) {
  std::mt19937_64 bits(20261215);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(bits());
    if (!std::isfinite(value)) continue;
    const std::string text = ShortestText(value);
    ASSERT_EQ(c_library::ShortestText(value), text) << text;
    ASSERT_EQ(c_library::NumberOfText(text), value) << text;
  }
}

// Powers of two, whose rounding interval is narrower below than above, and numbers of few digits
// at every scale, which the stand-in finds by halving the number of digits.
TEST(ExactNumberStandIns, AgreeWithCharconvOnPowersOfTwoAndShortNumbers) {
  std::vector<double> values;
  for (int exponent = -1074; exponent <= 1023; ++exponent)
    values.push_back(std::ldexp(1.0, exponent));
  for (int scale = -320; scale <= 300; scale += 7) {
    for (const double digits : {1.0, 12.5, 123456.0, 3.14159, 99999999999999.0}) {
      values.push_back(digits * std::pow(10.0, scale));
    }
  }
  for (const double value : values) {
    if (!std::isfinite(value) || value == 0.0) continue;
    const std::string text = ShortestText(value);
    ASSERT_EQ(c_library::ShortestText(value), text) << text;
  }
}

}  // namespace
}  // namespace meresszim
