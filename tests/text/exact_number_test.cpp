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

// Decimals of up to 17 digits at the scales of a design file's numbers, and doubles between them,
// which the stand-in writes without the C library when 15 digits or fewer read back.
TEST(ExactNumberStandIns, AgreeWithCharconvOnDecimalsOfFewDigits) {
  std::mt19937_64 bits(20261218);
  for (int i = 0; i < 20000; ++i) {
    const auto digits = static_cast<int>(1 + bits() % 17);
    const double integer =
        static_cast<double>(bits() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    const double decimal = integer / std::pow(10.0, static_cast<int>(bits() % 25));
    const double between = std::nextafter(decimal, bits() % 2 ? 0.0 : 1e300);
    for (const double value : {decimal, between}) {
      if (value == 0.0) continue;
      ASSERT_EQ(c_library::ShortestText(value), ShortestText(value)) << ShortestText(value);
    }
  }
}

// Doubles of every scale from 10^-8 to 10^18: those from 10^-6 to 10^17 the stand-in writes from
// their exact product with a power of ten, without the C library.
TEST(ExactNumberStandIns, AgreeWithCharconvOnDoublesAroundTheScalesOfMeasurements) {
  std::mt19937_64 bits(20261218);
  for (int i = 0; i < 20000; ++i) {
    const double fraction = std::ldexp(static_cast<double>(bits() >> 11), -53);
    const double value = (1.0 + 9.0 * fraction) * std::pow(10.0, static_cast<int>(bits() % 27) - 8);
    ASSERT_EQ(c_library::ShortestText(value), ShortestText(value)) << ShortestText(value);
  }
}

// Decimals of every length up to 20 digits, the point anywhere and exponents beyond the reach of
// the stand-in's fast path, with the edges of that reach: 2^53 and 10^22.
TEST(ExactNumberStandIns, ReadDecimalsAsCharconvDoes) {
  std::vector<std::string> texts = {"9007199254740992",
                                    "9007199254740993",
                                    "-9007199254740994",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "123456789e14",
                                    "0.000000000000000000001",
                                    "-0.0e5",
                                    "0e-30",
                                    "00012.50"};
  std::mt19937_64 bits(20261218);
  for (int i = 0; i < 20000; ++i) {
    const std::string digits = std::to_string(bits()).substr(0, 1 + bits() % 20);
    const std::size_t point = bits() % (digits.size() + 1);
    std::string text =
        (bits() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
    if (bits() % 2) text += "e" + std::to_string(static_cast<int>(bits() % 61) - 30);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::optional<double> expected = NumberOfText(text);
    const std::optional<double> read = c_library::NumberOfText(text);
    ASSERT_EQ(read.has_value(), expected.has_value()) << text;
    if (read) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*expected))
          << text;
    }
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
