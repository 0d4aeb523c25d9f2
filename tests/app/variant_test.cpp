// meresszim variant, end to end: the same seed gives the same file, other seeds other files,
// every file loads and passes the key without warnings, and --count writes the table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "model/definition.h"
#include "tests/app/command_run.h"
#include "tests/app/instructor_experiments.h"

namespace meresszim {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadBytes;
using testing::RunCommand;
using ::testing::StartsWith;

ModelState Loaded(const std::string& path) {
  auto definition = ParseDefinition(ReadBytes(path));
  EXPECT_TRUE(definition) << definition.error();
  auto state = LoadModelState(definition.value(), '.');
  EXPECT_TRUE(state) << state.error();
  return state.value();
}

class VariantCommand : public ::testing::Test {
 protected:
  std::string Variant(const std::string& name, const std::string& seed) {
    const std::string path = folder_.File(name);
    const auto run = RunCommand({"variant", path, "--seed", seed});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::StartsWith("Megírva: " + path + "\n"));
    // The handout is told that the file is its answer too, and where a hidden one is made.
    EXPECT_THAT(run.out, ::testing::HasSubstr("a key parancs kiolvassa"));
    EXPECT_THAT(run.out, ::testing::HasSubstr("osztálymódot"));
    return ReadBytes(path);
  }

  testing::TempFolder folder_;
};

TEST_F(VariantCommand, TheSameSeedGivesTheSameFile) {
  EXPECT_EQ(Variant("a.def", "17"), Variant("b.def", "17"));
  EXPECT_NE(Variant("a.def", "17"), Variant("c.def", "18"));
}

// The base's factors and selectors stay; the polynomial part is scaled by one factor between
// 0.8 and 1.25 (its square terms keep their sign whichever way the factors are turned), and
// the key finds nothing to warn about.
TEST_F(VariantCommand, ChangesOnlyTheSurface) {
  const ModelState base = testing::BuiltInExperiment();
  for (int seed = 0; seed < 40; ++seed) {
    const std::string path = folder_.File("v.def");
    ASSERT_EQ(RunCommand({"variant", path, "--seed", std::to_string(seed)}).status, 0);
    const ModelState v = Loaded(path);
    EXPECT_EQ(v.FactorMin, base.FactorMin);
    EXPECT_EQ(v.FactorValue, base.FactorValue);
    EXPECT_EQ(v.CodedMax, base.CodedMax);
    EXPECT_EQ(v.NoiseSigma, base.NoiseSigma);
    EXPECT_EQ(v.TransformKind, base.TransformKind);
    EXPECT_EQ(v.Coef[11], base.Coef[11]);
    const double scale = v.Coef[0] / base.Coef[0];
    EXPECT_GE(scale, 0.8);
    EXPECT_LE(scale, 1.25);
    EXPECT_NEAR(v.Coef[2] / base.Coef[2], scale, 1e-12);
    EXPECT_NEAR(std::abs(v.Coef[9] / base.Coef[9]), scale, 1e-12);
    const auto key = RunCommand({"key", "--definition", path});
    EXPECT_EQ(key.status, 0);
    EXPECT_THAT(key.out, Not(HasSubstr("Figyelmeztetés"))) << "seed " << seed;
  }
}

TEST_F(VariantCommand, PrintsTheSeedItChoseSoThatTheFileCanBeMadeAgain) {
  const std::string path = folder_.File("a.def");
  const auto run = RunCommand({"variant", path});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_THAT(run.out, ::testing::StartsWith("Véletlenszám-mag: "));
  const std::string seed =
      run.out.substr(run.out.find(' ') + 1, run.out.find('\n') - run.out.find(' ') - 1);
  EXPECT_EQ(Variant("b.def", seed), ReadBytes(path));
}

TEST_F(VariantCommand, WritesCountFilesAndTheInstructorsTable) {
  const auto run =
      RunCommand({"variant", folder_.File("csoport.def"), "--seed", "100", "--count", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"csoport-01.def", "csoport-02.def",
                                                         "csoport-03.def", "csoport-kulcs.csv"}));
  EXPECT_EQ(ReadBytes(folder_.File("csoport-02.def")), Variant("again.def", "101"));
  const std::string table = ReadBytes(folder_.File("csoport-kulcs.csv"));
  EXPECT_THAT(table, StartsWith("\xEF\xBB\xBF"
                                "fájl,mag,tükrözve X1,tükrözve X2,eltolás X1 (kódolt),"
                                "eltolás X2 (kódolt),szorzó,legnagyobb,legnagyobb X1,legnagyobb X2,"
                                "legkisebb,legkisebb X1,legkisebb X2\n"));
  EXPECT_THAT(table, ContainsRegex("\ncsoport-01\\.def,100,(igen|nem),(igen|nem),"));
  EXPECT_THAT(table, HasSubstr("\ncsoport-03.def,102,"));
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4);
  EXPECT_EQ(std::count(table.begin(), table.end(), ','), 4 * 12);
}

// A file name holding the separator is quoted, so that the table keeps its columns.
TEST_F(VariantCommand, QuotesAFileNameThatHoldsTheSeparator) {
  const auto run = RunCommand({"variant", folder_.File("a,b.def"), "--seed", "5", "--count", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string table = ReadBytes(folder_.File("a,b-kulcs.csv"));
  EXPECT_THAT(table, HasSubstr("legkisebb X2\n\"a,b-01.def\",5,"));
  EXPECT_THAT(table, HasSubstr("\n\"a,b-02.def\",6,"));
  EXPECT_EQ(std::count(table.begin(), table.end(), ','), 3 * 12 + 2);
}

// When both model factors are one factor, each place has one column, and every row as many
// cells as the header.
TEST_F(VariantCommand, NamesOneModelFactorOnceInTheTable) {
  ModelState base = testing::BuiltInExperiment();
  base.FactorB = base.FactorA;
  const std::string basePath = WriteDefinition(folder_, "base.def", base);
  const auto run = RunCommand(
      {"variant", folder_.File("v.def"), "--definition", basePath, "--seed", "1", "--count", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream table(ReadBytes(folder_.File("v-kulcs.csv")));
  std::string header;
  std::getline(table, header);
  EXPECT_THAT(header, ::testing::EndsWith("fájl,mag,tükrözve X1,eltolás X1 (kódolt),szorzó,"
                                          "legnagyobb,legnagyobb X1,legkisebb,legkisebb X1"));
  for (std::string row; std::getline(table, row);) {
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 8) << row;
  }
}

// Every draw of a base whose measurements fail throughout the box fails again.
TEST_F(VariantCommand, RefusesABaseWithoutASoundVariant) {
  ModelState base = testing::BuiltInExperiment();
  base.TransformKind = 3;
  base.Coef[11] = -5000;
  const std::string basePath = WriteDefinition(folder_, "base.def", base);
  const auto run =
      RunCommand({"variant", folder_.File("v.def"), "--definition", basePath, "--seed", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("100 húzás után sem"));
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"base.def"});
}

TEST_F(VariantCommand, RefusesABaseWhosePolynomialOverflows) {
  ModelState base = testing::BuiltInExperiment();
  base.Coef[0] = 1e308;
  const std::string basePath = WriteDefinition(folder_, "base.def", base);
  const auto run =
      RunCommand({"variant", folder_.File("v.def"), "--definition", basePath, "--count", "2"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("túlcsordul"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"base.def"});
}

TEST_F(VariantCommand, RefusesBadOptionsWithOneLine) {
  for (const Arguments& args :
       {Arguments{"variant"}, Arguments{"variant", "a.def", "b.def"},
        Arguments{"variant", "a.def", "--seed", "-1"}, Arguments{"variant", "a.def", "--seed", "x"},
        Arguments{"variant", "a.def", "--count", "0"},
        Arguments{"variant", "a.def", "--count", "100"},
        Arguments{"variant", "a.def", "--seed", "9223372036854775807", "--count", "2"}}) {
    testing::ExpectRefusedWithOneLine(args);
  }
}

}  // namespace
}  // namespace meresszim
