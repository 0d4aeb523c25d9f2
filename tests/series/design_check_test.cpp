// The range check of a design file: the order of the values, the limits, blank and non-number
// cells, the factor columns, and the progress it reports.

#include "series/design_check.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/series/design_file.h"

namespace meresszim {
namespace {

using testing::DataTable;
using testing::kBlank;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The built-in experiment: x1 in [0, 240], x2 in [210, 490], x3 in [0, 100].
struct CheckCase {
  const char* what;
  // One inner vector per case, holding x1, x2 and x3 in that order.
  std::vector<std::vector<double>> cases;
  // Empty when every value passes; otherwise case and factor count from 1, so {2, 3, …} is x3 of
  // the second case.
  std::optional<BadDesignValue> expected;
  // Names the case in test output.
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }
};

DataTable Factors(const std::vector<std::vector<double>>& cases) {
  return DataTable{{"A", "B", "C"}, cases};
}

// Compares the place and the kind only, so an expected result can leave out the value and its
// limits. The tests write a == b inside EXPECT_TRUE because gtest's own templates would not find
// an operator in this unnamed namespace.
bool operator==(const BadDesignValue& a, const BadDesignValue& b) {
  return a.caseNo == b.caseNo && a.factor == b.factor && a.kind == b.kind;
}

class DesignCheck : public ::testing::TestWithParam<CheckCase> {
 protected:
  // Sends the table through a real file before checking it, so blanks and NaN arrive as the file
  // keeps them. firstColumn counts from 0 and is the column of x1. A second call in the same test
  // overwrites the file and adds to reports_ without clearing it.
  std::optional<BadDesignValue> Check(const DataTable& table, std::int16_t firstColumn = 0) {
    WriteDataFile(folder_ / "design.sta", table);
    auto file = datafile::DataFile::Open((folder_ / "design.sta").string());
    if (!file.ok()) {
      // The empty result returned below also means "no bad value", so without this recorded
      // failure a test expecting a clean design would pass on a file that never opened.
      ADD_FAILURE() << file.failure().message;
      return std::nullopt;
    }
    return CheckDesignValues(file.value(), model_, firstColumn,
                             [this](auto done, auto total) { reports_.emplace_back(done, total); });
  }

  testing::TempFolder folder_;
  ModelState model_ = testing::TestExperiment();
  std::vector<std::pair<std::int64_t, std::int64_t>> reports_;
};

TEST_P(DesignCheck, FindsTheFirstValueThatFails) {
  const CheckCase& c = GetParam();
  const auto bad = Check(Factors(c.cases));
  // Has to stop the test on a mismatch: after it, a filled bad guarantees that c.expected can be
  // dereferenced too.
  ASSERT_EQ(bad.has_value(), c.expected.has_value()) << c.what;
  if (bad) {
    EXPECT_TRUE(*bad == *c.expected) << c.what << ": case " << bad->caseNo << ", x" << bad->factor;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, DesignCheck,
    ::testing::Values(
        CheckCase{"inside and on both limits", {{0, 210, 0}, {240, 490, 100}, {13, 250, 42}}, {}},
        CheckCase{"no cases", {}, {}},
        CheckCase{"below the lower limit",
                  {{13, 250, 42}, {13, 250, -0.001}},
                  BadDesignValue{2, 3, BadValueKind::OutOfRange}},
        CheckCase{"above the upper limit",
                  {{240.001, 250, 42}},
                  BadDesignValue{1, 1, BadValueKind::OutOfRange}},
        CheckCase{"a blank cell",
                  {{13, 250, 42}, {13, kBlank, 42}},
                  BadDesignValue{2, 2, BadValueKind::Blank}},
        CheckCase{"not a number, which the file keeps as blank",
                  {{13, 250, kNaN}},
                  BadDesignValue{1, 3, BadValueKind::Blank}},
        CheckCase{"case by case, factor by factor",
                  {{13, 250, 999}, {-5, 250, 42}},
                  BadDesignValue{1, 3, BadValueKind::OutOfRange}}));

TEST_F(DesignCheck, ReportsEveryValueThatPassedUpToTheWhole) {
  ASSERT_FALSE(Check(Factors({{0, 210, 0}, {240, 490, 100}})));
  // Two cases of three factors give six values, reported as (1, 6) up to (6, 6).
  ASSERT_EQ(reports_.size(), 6u);
  for (std::size_t i = 0; i < reports_.size(); ++i) {
    EXPECT_EQ(reports_[i].first, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(reports_[i].second, 6);
  }
}

TEST_F(DesignCheck, StopsReportingAtTheValueThatFails) {
  // The 500 is above x2's limit of 490 and is the fifth value read, so four reports come before it
  // and none for the value itself.
  ASSERT_TRUE(Check(Factors({{0, 210, 0}, {240, 500, 100}})));
  EXPECT_EQ(reports_.size(), 4u);  // x1, x2, x3 of case 1 and x1 of case 2
}

TEST_F(DesignCheck, ReadsTheFactorsFromTheChosenColumns) {
  // Factors in variables 2..4; variables 1 and 5 hold values outside every range.
  const DataTable table{{"Run", "A", "B", "C", "Order"},
                        {{1000, 0, 210, 0, -5}, {1001, 240, 490, 100, -6}}};
  EXPECT_FALSE(Check(table, 1));
  // Starting at column 0 takes Run for x1, and its 1000 is above 240, so the very first value
  // fails.
  const auto bad = Check(table, 0);
  ASSERT_TRUE(bad);
  EXPECT_TRUE(*bad == (BadDesignValue{1, 1, BadValueKind::OutOfRange}));
  EXPECT_EQ(DescribeBadValue(*bad),
            "Az 1. eset X1 faktorának értéke az értelmezési tartományon kívül esik: 1000 (0 és "
            "240 között lehet).");
}

TEST_F(DesignCheck, TextInAFactorColumnFailsNamingTheCaseWhileOtherColumnsMayHoldAnything) {
  const std::string path = (folder_ / "design.csv").string();
  // With x1 in column 1, the x of the second row is x2 of case 2. The -+0 in Megj is no number
  // either, but it lies outside the three factor columns, so case 1 passes.
  testing::WriteBytes(path, "Futás;A;B;C;Megj\n1;13;250;42;-+0\n2;13;x;42;\n");
  auto file = datafile::DataFile::Open(path);
  ASSERT_TRUE(file.ok()) << file.failure().message;
  const auto bad = CheckDesignValues(file.value(), model_, 1);
  ASSERT_TRUE(bad);
  EXPECT_TRUE(*bad == (BadDesignValue{2, 2, BadValueKind::Text}));
  EXPECT_EQ(DescribeBadValue(*bad), "A 2. eset X2 faktorának értéke nem szám: „x”.");
}

TEST(DescribeBadValue, NamesTheCaseAndTheFactor) {
  EXPECT_EQ(DescribeBadValue({12, 3, BadValueKind::Blank}),
            "A 12. eset X3 faktorának értéke hiányzik.");
}

// The Hungarian article follows the spoken number: "Az" before 1 and 5, "A" before 2 and 12.
TEST(DescribeBadValue, WritesTheValueAndTheRangeWithTheSeparatorGiven) {
  EXPECT_EQ(DescribeBadValue({5, 2, BadValueKind::OutOfRange, {}, 500.5, 210, 490.25}, ','),
            "Az 5. eset X2 faktorának értéke az értelmezési tartományon kívül esik: 500,5 (210 és "
            "490,25 között lehet).");
}

}  // namespace
}  // namespace meresszim
