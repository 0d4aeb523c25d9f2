/*
 * Checks the conversion between numbers and the text shown for them, in locales with a decimal dot
 * or comma, and the choice of the Hungarian article before a number. Reading is lenient about the
 * separator but strict about the rest, and a refused text gives nullopt rather than 0. Writing
 * follows the locale and keeps 15 significant digits. The two directions are tied together by a
 * test that writes random values and reads them back with the same separator.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace meresszim {
namespace {

struct ParseCase {
  const char* text;
  // The results expected with a dot and with a comma as the locale's separator; nullopt means that
  // the text is refused.
  std::optional<double> dotLocale;
  std::optional<double> commaLocale;
  // Names the case in test output.
  friend void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.text));
  }
};

class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsDotOrCommaWhateverTheLocale) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(ParseNumber(c.text, '.'), c.dotLocale) << "decimal separator '.'";
  EXPECT_EQ(ParseNumber(c.text, ','), c.commaLocale) << "decimal separator ','";
}

constexpr std::nullopt_t kNone = std::nullopt;

// With a comma locale the comma beside a dot is dropped wherever it stands, so "1.234,5" gives
// 1.2345, not 1234.5. With a dot locale it becomes a second dot, and the text is refused.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ParseNumberTest,
    ::testing::Values(ParseCase{"4,3", 4.3, 4.3}, ParseCase{"4.3", 4.3, 4.3},
                      ParseCase{"-50", -50.0, -50.0}, ParseCase{"240", 240.0, 240.0},
                      // A comma beside a dot is a thousands separator in a comma locale only.
                      ParseCase{"1,234.5", kNone, 1234.5}, ParseCase{"1.234,5", kNone, 1.2345},
                      ParseCase{"", kNone, kNone}, ParseCase{"abc", kNone, kNone}));

// Zero and minus zero compare equal, so the "-0" case shows that the text is accepted but not
// which sign the result has.
INSTANTIATE_TEST_SUITE_P(AcceptedForms, ParseNumberTest,
                         ::testing::Values(ParseCase{"  13\t", 13.0, 13.0},
                                           ParseCase{"+2,5", 2.5, 2.5}, ParseCase{"-0", -0.0, -0.0},
                                           ParseCase{"1e3", 1000.0, 1000.0},
                                           ParseCase{"2,5E-2", 0.025, 0.025},
                                           ParseCase{"1.5e+2", 150.0, 150.0},
                                           ParseCase{"007", 7.0, 7.0}));

// A separator needs digits on both sides and an exponent needs digits after it. "1e400" is beyond
// the range of a double and is refused instead of becoming infinity.
INSTANTIATE_TEST_SUITE_P(
    RefusedForms, ParseNumberTest,
    ::testing::Values(ParseCase{"4,3,2", kNone, kNone},  // only the first separator is rewritten
                      ParseCase{"4.3.2", kNone, kNone}, ParseCase{"4.", kNone, kNone},
                      ParseCase{".5", kNone, kNone}, ParseCase{"1e", kNone, kNone},
                      ParseCase{"- 1", kNone, kNone}, ParseCase{"--1", kNone, kNone},
                      ParseCase{"1 000", kNone, kNone}, ParseCase{"0x10", kNone, kNone},
                      ParseCase{"inf", kNone, kNone}, ParseCase{"nan", kNone, kNone},
                      ParseCase{"12abc", kNone, kNone}, ParseCase{"1e400", kNone, kNone}));

// Dot and comma stand in for each other only when the locale uses one of them; with an apostrophe,
// both are refused.
TEST(ParseNumber, AnyOtherSeparatorIsTakenAsItStands) {
  EXPECT_EQ(ParseNumber("4'5", '\''), 4.5);
  EXPECT_EQ(ParseNumber("4.5", '\''), std::nullopt);
  EXPECT_EQ(ParseNumber("4,5", '\''), std::nullopt);
}

TEST(DecimalSeparatorFor, TakesOneAsciiCharacterAndReadsAnyOtherAsADot) {
  EXPECT_EQ(DecimalSeparatorFor("."), '.');
  EXPECT_EQ(DecimalSeparatorFor(","), ',');
  EXPECT_EQ(DecimalSeparatorFor("'"), '\'');
  // The Arabic decimal separator U+066B, two bytes in UTF-8, and a Latin-1 byte on its own.
  EXPECT_EQ(DecimalSeparatorFor("\xD9\xAB"), '.');
  // One byte is not enough: it must also be ASCII, and 0xB7 lies above 0x7F.
  EXPECT_EQ(DecimalSeparatorFor("\xB7"), '.');
  EXPECT_EQ(DecimalSeparatorFor(""), '.');
  // With the dot it gives, the definition's decimal commas still read.
  EXPECT_EQ(ParseNumber("4,3", DecimalSeparatorFor("\xD9\xAB")), 4.3);
}

struct TextCase {
  double value;
  const char* dotText;
  const char* commaText;
  // Names the case in test output.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.value; }
};

class NumberTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTest, ShowsTheNumberInTheLocalesForm) {
  const TextCase& c = GetParam();
  EXPECT_EQ(NumberText(c.value, '.'), c.dotText);
  EXPECT_EQ(NumberText(c.value, ','), c.commaText);
}

// The form is chosen after rounding to 15 digits: 999999999999999.9 rounds up to sixteen digits
// and so appears as 1E+15, while 123456789012345 stays plain. Small values change form between
// 1e-5 and 1.5e-6, and the exponent has a sign and at least two digits. Minus zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTest,
    ::testing::Values(TextCase{13.0, "13", "13"}, TextCase{4.3, "4.3", "4,3"},
                      TextCase{-50.0, "-50", "-50"}, TextCase{0.0, "0", "0"},
                      TextCase{-0.0, "0", "0"}, TextCase{0.1, "0.1", "0,1"},
                      TextCase{1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
                      TextCase{2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
                      TextCase{1.0 / 765.4834, "0.00130636405701286", "0,00130636405701286"},
                      TextCase{123456789012345.0, "123456789012345", "123456789012345"},
                      TextCase{0.99999999999999999, "1", "1"},
                      TextCase{999999999999999.9, "1E+15", "1E+15"},
                      TextCase{1e15, "1E+15", "1E+15"}, TextCase{-2.5e21, "-2.5E+21", "-2,5E+21"},
                      TextCase{1e-5, "0.00001", "0,00001"}, TextCase{1.5e-6, "1.5E-06", "1,5E-06"},
                      TextCase{1e300, "1E+300", "1E+300"}));

// Whatever the grid shows, reading it back gives the value to 15 significant digits.
TEST(NumberText, ReadsBackThroughParseNumber) {
  // A fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (char separator : {'.', ','}) {
    for (int i = 0; i < 2000; ++i) {
      const double value = mantissa(engine) * std::pow(10.0, exponent(engine));
      const std::string text = NumberText(value, separator);
      const std::optional<double> back = ParseNumber(text, separator);
      // Stops the test here on a refused text, because the next line dereferences the result.
      ASSERT_TRUE(back.has_value()) << text;
      // Rounding to 15 significant digits moves a value by at most 5e-15 of its size, half of what
      // is allowed here.
      EXPECT_NEAR(*back, value, std::fabs(value) * 1e-14) << text;
    }
  }
}

// The article follows the reading of the number's first word.
TEST(WithArticle, FollowsTheReadingOfTheNumber) {
  // The first digit does not decide: 1, 1000 and 1000000 take "az", but 10, 100 and 12000 take
  // "a", since their words begin with a consonant. A negative number is read with the word for
  // minus first, so -5 takes "a" although 5 takes "az".
  const std::vector<std::pair<std::int64_t, const char*>> cases = {
      {0, "a 0"},          {1, "az 1"},
      {2, "a 2"},          {5, "az 5"},
      {10, "a 10"},        {15, "a 15"},
      {50, "az 50"},       {59, "az 59"},
      {60, "a 60"},        {100, "a 100"},
      {199, "a 199"},      {500, "az 500"},
      {599, "az 599"},     {1000, "az 1000"},
      {1999, "az 1999"},   {2000, "a 2000"},
      {5000, "az 5000"},   {12000, "a 12000"},
      {55000, "az 55000"}, {1000000, "az 1000000"},
      {-5, "a -5"},        {3000000, "a 3000000"},
  };
  for (const auto& [number, expected] : cases) EXPECT_EQ(WithArticle(number), expected) << number;
  // The second argument asks for a capital, for the start of a sentence.
  EXPECT_EQ(WithArticle(1, true), "Az 1");
  EXPECT_EQ(WithArticle(3, true), "A 3");
}

}  // namespace
}  // namespace meresszim
