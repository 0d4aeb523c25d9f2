// meresszim key, end to end: the answer key of the built-in experiment, of one whose two model
// factors are one factor, and the warnings about measurements that can fail or explode.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/command_run.h"
#include "tests/app/instructor_experiments.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::RunCommand;

TEST(KeyCommand, GivesTheAnswerOfTheBuiltInExperiment) {
  const auto run = RunCommand({"key"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(run.out, HasSubstr("X1: 0 … 240, kezdőérték 13 (kódolva -4 … 4)\n"));
  EXPECT_THAT(run.out, HasSubstr("Hatásos faktorok: X1 (201) és X2 (202); X3 nincs hatással"));
  // At X1 = 240 and X2 = 210 the coded values are a = 4 and b = -2, and with s = 1 this gives 1.08
  // + 20.7 + 0 - 1.2 + 63 - 50 = 33.58; its reciprocal, 0.02977963, is the largest value expected
  // below.
  EXPECT_THAT(run.out, HasSubstr("y = s·(12·(a - 4.3)² + 2.3·(b + 5)² + 0·(a - 4.3)·(b + 5) + "
                                 "4·(a - 4.3) + 21·(b + 5)) - 50\n"));
  EXPECT_THAT(run.out, HasSubstr("σ = 2 (200)"));
  EXPECT_THAT(run.out, HasSubstr("a kezdőértékeknél: 0.001306364 (y = 765.4834)\n"));
  // 1/y: the largest measured value lies where y is smallest.
  EXPECT_THAT(run.out, HasSubstr("Legnagyobb mért érték hiba nélkül: 0.02977963 (y = 33.58), "
                                 "itt: X1 = 240, X2 = 210\n"));
  EXPECT_THAT(run.out, HasSubstr("Legkisebb mért érték hiba nélkül: 0.0009968301 (y = 1003.18), "
                                 "itt: X1 = 0, X2 = 490\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("Figyelmeztetés")));
}

TEST(KeyCommand, NamesOnePlaceWhenBothModelFactorsAreOneFactor) {
  testing::TempFolder folder;
  ModelState state = testing::BuiltInExperiment();
  // Both model factors now mean X1, so X2 joins X3 among the factors without effect.
  state.FactorB = 1;
  const auto run = RunCommand({"key", "--definition", WriteDefinition(folder, "one.def", state)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Hatásos faktor: X1 (201 és 202); X2, X3 nincs hatással"));
  // The line has to end right after the value of X1; a place that also listed X2 would not match.
  EXPECT_THAT(run.out, ::testing::ContainsRegex("Legnagyobb[^\n]*itt: X1 = [0-9.]+\n"));
}

struct WarningCase {
  const char* name;
  std::int16_t kind;
  double constant;  // Coef(11); y runs from 83.58 to 1053.18 above it
  double sigma;
  // Text expected in each warning, in the order of printing; empty when there must be no warning.
  std::vector<std::string> warnings;
  // Names the case in test output.
  friend void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }
};

class KeyWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(KeyWarningTest, SaysWhereMeasurementsAreNotSound) {
  testing::TempFolder folder;
  ModelState state = testing::BuiltInExperiment();
  state.TransformKind = GetParam().kind;
  state.Coef[11] = GetParam().constant;
  state.NoiseSigma = GetParam().sigma;
  const auto run = RunCommand({"key", "--definition", WriteDefinition(folder, "w.def", state)});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> warnings;
  // Each warning runs from its first word to the end of its line. The search goes on from at + 1,
  // or it would find the same one for ever.
  for (std::size_t at = run.out.find("Figyelmeztetés"); at != std::string::npos;
       at = run.out.find("Figyelmeztetés", at + 1)) {
    warnings.push_back(run.out.substr(at, run.out.find('\n', at) - at));
  }
  // ASSERT, because the loop below indexes the expected list by the warnings found.
  ASSERT_EQ(warnings.size(), GetParam().warnings.size()) << run.out;
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_THAT(warnings[i], HasSubstr(GetParam().warnings[i]));
  }
}

// This text is expected where a root or a logarithm may get a value it cannot take, the next one
// where a reciprocal may come near zero.
const std::string kBoxFails = "a tartományban a mérés meghiúsulhat";
const std::string kBoxExplodes = "a tartományban a mért érték elszállhat";

// The constant shifts the whole range of y. With -800 the start values give 815.48 - 800 = 15.48,
// positive but less than one draw of 22.36, hence the second warning. With -90 the lowest y is
// -6.42, so the logarithm fails even without an error. With -500 y runs from -416.42 to 553.18:
// the reciprocal crosses zero, while kind 0 takes negative values as they are.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KeyWarningTest,
    ::testing::Values(WarningCase{"SquareRootClear", 3, 0, 2, {}},
                      // y runs from 13.58, below one draw of 22.36, at x = 240, 210.
                      WarningCase{
                          "SquareRootNearZero", 3, -70, 2, {kBoxFails + ", mert egy hibahúzás"}},
                      WarningCase{"SquareRootAtTheStart",
                                  3,
                                  -800,
                                  2,
                                  {kBoxFails, "a kezdőértékeknél a mérés meghiúsulhat"}},
                      WarningCase{"LogarithmBelowZero", 2, -90, 0, {kBoxFails + ", mert"}},
                      WarningCase{"ReciprocalNearZero", 1, -70, 2, {kBoxExplodes}},
                      WarningCase{"ReciprocalAcrossZero", 1, -500, 0, {kBoxExplodes}},
                      WarningCase{"SumNeverFails", 0, -500, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyWarning, NamesThePlace) {
  testing::TempFolder folder;
  ModelState state = testing::BuiltInExperiment();
  state.TransformKind = 3;
  state.Coef[11] = -70;
  const auto run = RunCommand({"key", "--definition", WriteDefinition(folder, "w.def", state)});
  EXPECT_THAT(run.out, HasSubstr("például itt: X1 = 240, X2 = 210 (y = 13.58)."));
}

TEST(KeyWarning, SaysWhenTheStartValuesGiveNoMeasurement) {
  testing::TempFolder folder;
  ModelState state = testing::BuiltInExperiment();
  state.TransformKind = 2;
  state.Coef[11] = -900;  // y = -84.52 at the start values: no logarithm
  const auto run = RunCommand({"key", "--definition", WriteDefinition(folder, "w.def", state)});
  EXPECT_THAT(run.out, HasSubstr("a kezdőértékeknél: nincs, a mérés itt nem végezhető (y = "));
  EXPECT_THAT(run.out, HasSubstr("Figyelmeztetés: a kezdőértékeknél a mérés meghiúsulhat"));
}

// With y = 0 at the start values and no error to move it, every measurement there is 0.
TEST(KeyWarning, SaysWhenTheStartValuesGiveZeroEveryTime) {
  // Kind 0 needs a sigma of 0 for the error to leave y alone; kind 7 has to give the same warning
  // with a sigma of 2.
  for (const auto& [kind, sigma] : {std::pair<std::int16_t, double>{0, 0}, {7, 2}}) {
    testing::TempFolder folder;
    ModelState state = testing::BuiltInExperiment();
    // With every coefficient 0, y is 0 whatever the factors are.
    state.Coef = {};
    state.TransformKind = kind;
    state.NoiseSigma = sigma;
    const auto run = RunCommand({"key", "--definition", WriteDefinition(folder, "w.def", state)});
    EXPECT_THAT(run.out, HasSubstr("Figyelmeztetés: a kezdőértékeknél nem végezhető mérés, mert "
                                   "a hiba nem változtat az eredményen, az pedig 0 vagy nem "
                                   "számítható; itt: X1 = 13, X2 = 250 (y = 0)"))
        << "kind " << kind;
  }
}

TEST(KeyCommand, RefusesBadInputWithOneLine) {
  // A value missing after the option, an option that key does not take, a stray argument, and a
  // file that is not there.
  for (const Arguments& args :
       {Arguments{"key", "--definition"}, Arguments{"key", "--seed", "1"},
        Arguments{"key", "extra"}, Arguments{"key", "--definition", "/nonexistent/x.def"}}) {
    testing::ExpectRefusedWithOneLine(args);
  }
}

}  // namespace
}  // namespace meresszim
