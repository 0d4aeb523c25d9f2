#include "model/factor_value.h"

#include <gtest/gtest.h>

namespace meresszim {
namespace {

struct FactorValueCase {
  const char* text;
  double min;
  double max;
  std::optional<double> accepted;
  // Names the case in test output.
  friend void PrintTo(const FactorValueCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.text)) << " in [" << c.min << ", " << c.max
        << ']';
  }
};

class AcceptedFactorValueTest : public ::testing::TestWithParam<FactorValueCase> {};

TEST_P(AcceptedFactorValueTest, ChecksAsTheGridDoes) {
  const FactorValueCase& c = GetParam();
  for (char separator : {'.', ','}) {
    EXPECT_EQ(AcceptedFactorValue(c.text, c.min, c.max, separator), c.accepted)
        << "decimal separator '" << separator << "'";
  }
}

constexpr std::nullopt_t kRefused = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    BuildFactors, AcceptedFactorValueTest,
    ::testing::Values(FactorValueCase{"120", 0, 240, 120.0},
                      FactorValueCase{"240", 0, 240, 240.0},  // the limits belong to the range
                      FactorValueCase{"0", 0, 240, 0.0}, FactorValueCase{"240,5", 0, 240, kRefused},
                      FactorValueCase{"-1", 0, 240, kRefused}, FactorValueCase{"4.5", 0, 240, 4.5},
                      FactorValueCase{"4,5", 0, 240, 4.5},
                      // No number reads as 0, which is then checked like any value.
                      FactorValueCase{"abc", 0, 240, 0.0},
                      FactorValueCase{"abc", 210, 490, kRefused},
                      FactorValueCase{" ", 210, 490, kRefused},
                      // The empty text too reads as 0, and 0 has to lie in the range.
                      FactorValueCase{"", 0, 240, 0.0}, FactorValueCase{"", 210, 490, kRefused}));

// Texts that are no number, though a lenient reading could take them for one.
constexpr const char* kNoNumbers[] = {"",      "abc",   "1,", "Infinity", "NaN", "120.",
                                      "12abc", "1e999", "-",  "1..2",     ".5",  "e3"};

TEST(ReadFactorEntry, TextThatIsNoNumberReadsAsZeroAndIsCheckedAsZero) {
  for (const char* text : kNoNumbers) {
    for (char separator : {'.', ','}) {
      const FactorEntry outside = ReadFactorEntry(text, 210, 490, separator);
      EXPECT_FALSE(outside.isNumber) << text;
      EXPECT_EQ(outside.value, 0.0) << text;
      EXPECT_FALSE(outside.inRange) << text;
      EXPECT_TRUE(ReadFactorEntry(text, 0, 240, separator).inRange) << text;
    }
  }
}

TEST(ReadFactorEntry, ANumberOutsideTheRangeIsStillANumber) {
  const FactorEntry entry = ReadFactorEntry("4800", 210, 490, ',');
  EXPECT_TRUE(entry.isNumber);
  EXPECT_EQ(entry.value, 4800.0);
  EXPECT_FALSE(entry.inRange);
}

}  // namespace
}  // namespace meresszim
