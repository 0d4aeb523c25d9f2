// meresszim check, end to end: a file that series just wrote passes, under a noisy and an
// error-free experiment; the same file with one value changed by hand fails, naming the case.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "model/dot_number.h"
#include "model/surface.h"
#include "tests/app/command_run.h"
#include "tests/app/instructor_experiments.h"
#include "tests/series/design_file.h"

namespace meresszim {
namespace {

using testing::DataTable;
using ::testing::HasSubstr;
using testing::kSigma0;
using testing::ReadDataFile;
using testing::RunCommand;
using testing::WriteDataFile;

// The spread check calls about one honest file in 500 suspicious, by design: the runs here are
// seeded, with seeds whose honest files pass, so that every run gives the same file.
constexpr const char* kHonestSeed = "2026";

// 60 cases spread over the box of the built-in experiment, which series then measures.
DataTable Design() {
  DataTable table{{"A", "B", "C"}, {}};
  for (int i = 0; i < 60; ++i) table.cases.push_back({i * 4.0, 210 + i * 4.5, i % 10 * 10.0});
  return table;
}

class CheckCommand : public ::testing::TestWithParam<std::string> {
 protected:
  // A design file run through series under the definition (none: the built-in one).
  std::string Measured(const std::string& definition) {
    const std::string path = (folder_ / ("data" + GetParam())).string();
    WriteDataFile(path, Design());
    Arguments series = {"series", "--seed", kHonestSeed, path};
    if (!definition.empty()) series.insert(series.end(), {"--definition", definition});
    const auto run = RunCommand(series);
    EXPECT_EQ(run.status, 0) << run.err;
    return path;
  }

  testing::CommandRun Check(const std::string& path, const std::string& definition) {
    Arguments args = {"check", path};
    if (!definition.empty()) args.insert(args.end(), {"--definition", definition});
    return RunCommand(args);
  }

  // Changes the value of case k (from 1), the last variable.
  void ChangeValue(const std::string& path, int k, double factor) {
    DataTable table = ReadDataFile(path);
    table.cases.at(k - 1).back() *= factor;
    WriteDataFile(path, table);
  }

  testing::TempFolder folder_;
};

TEST_P(CheckCommand, PassesWhatSeriesWroteUnderANoisyExperiment) {
  const auto run = Check(Measured(""), "");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("Esetek száma: 60\nLehetetlen eset: nincs\n"));
  EXPECT_THAT(run.out, HasSubstr("A hibák átlaga σ egységben: "));
  EXPECT_THAT(run.out, HasSubstr("Eredmény: a mérések ebből a kísérletből származhatnak."));
}

TEST_P(CheckCommand, PassesWhatSeriesWroteWithoutError) {
  const auto run = Check(Measured(kSigma0), kSigma0);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("Lehetetlen eset: nincs\n"));
  EXPECT_THAT(run.out, HasSubstr("nem értelmezhető"));
}

TEST_P(CheckCommand, NamesTheCaseChangedByHand) {
  const std::string path = Measured("");
  ChangeValue(path, 7, 1.5);
  const auto run = Check(path, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("Lehetetlen esetek (1):\n  7. eset: érték "));
  EXPECT_THAT(run.out, HasSubstr("a hiba σ egységben: "));
}

// Without error only rounding may separate a value from the model: a change in the fifth digit
// is caught, a value rounded to its first four digits is not.
TEST_P(CheckCommand, WithoutErrorAllowsRoundingOnly) {
  const std::string path = Measured(kSigma0);
  DataTable table = ReadDataFile(path);
  const double value = table.cases.at(2).back();
  table.cases.at(2).back() = std::stod(DotNumber(value, 4));
  table.cases.at(4).back() *= 1.0001;
  WriteDataFile(path, table);
  const auto run = Check(path, kSigma0);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("Lehetetlen esetek (1):\n  5. eset: érték "));
  EXPECT_THAT(run.out, HasSubstr("(σ = 0: csak a kerekítés térhet el)"));
}

INSTANTIATE_TEST_SUITE_P(Formats, CheckCommand, ::testing::Values(".sta", ".csv"),
                         [](const auto& info) { return info.param.substr(1); });

// Values written by hand as the model's own, without error: every case is possible, but the
// draws do not spread as honest ones do.
TEST(CheckDraws, FindsValuesWithoutSpreadSuspicious) {
  testing::TempFolder folder;
  const ModelState model = testing::BuiltInExperiment();
  DataTable table{{"X1", "X2", "X3", "EREDMENY"}, {}};
  for (double x : {0.0, 40.0, 80.0, 120.0, 160.0, 200.0, 240.0}) {
    for (double w : {210.0, 280.0, 350.0, 420.0, 490.0}) {
      table.cases.push_back({x, w, 50, 1 / ModelValueAt(model, x, w)});
    }
  }
  WriteDataFile(folder / "hand.sta", table);
  const auto run = RunCommand({"check", (folder / "hand.sta").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("Lehetetlen eset: nincs\n"));
  EXPECT_THAT(run.out, ::testing::ContainsRegex("szórása σ egységben: [0-9.]+e-1[0-9] "));
  EXPECT_THAT(run.out, HasSubstr("gyanús"));
}

// Values written as the model's own at the runs of a 2² design with a centre point, or at the
// first two of them: with the exact range of the honest spread even two cases are too close.
TEST(CheckDraws, FindsSmallFilesWithoutNoiseSuspicious) {
  const ModelState model = testing::BuiltInExperiment();
  const std::vector<std::pair<double, double>> runs = {
      {40, 260}, {200, 440}, {40, 440}, {200, 260}, {120, 350}};
  for (std::size_t cases : {2, 5}) {
    testing::TempFolder folder;
    DataTable table{{"X1", "X2", "X3", "EREDMENY"}, {}};
    for (std::size_t k = 0; k < cases; ++k) {
      const auto [x, w] = runs[k];
      table.cases.push_back({x, w, 50, 1 / ModelValueAt(model, x, w)});
    }
    WriteDataFile(folder / "hand.csv", table);
    const auto run = RunCommand({"check", (folder / "hand.csv").string()});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("Lehetetlen eset: nincs\n"));
    EXPECT_THAT(run.out, HasSubstr("eloszlása gyanús")) << cases << " cases";
  }
}

// Measurements written with three digits: the rounding alone could spread their draws, so it is
// allowed for, and named, and the file is not called suspicious.
TEST_P(CheckCommand, AllowsForTheRoundingOfFewDigits) {
  const std::string path = Measured("");
  DataTable table = ReadDataFile(path);
  for (auto& values : table.cases) values.back() = std::stod(DotNumber(values.back(), 3));
  WriteDataFile(path, table);
  const auto run = Check(path, "");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("Lehetetlen eset: nincs\n"));
  EXPECT_THAT(run.out,
              ::testing::ContainsRegex("szórása σ egységben: [0-9.]+, a kerekítés miatt ±"));
}

// A value the program never writes, so the case is impossible: named as the text it is.
TEST(CheckCommand, NamesATextAsText) {
  for (const auto& [second, says] : {std::pair{"13,sok,42,0.0013", "X2 értéke nem szám: „sok”"},
                                     std::pair{"13,250,42,sok", "az érték nem szám: „sok”"}}) {
    testing::TempFolder folder;
    const std::string path = folder.File("f.csv");
    testing::WriteBytes(path, std::string("X1,X2,X3,EREDMENY\n13,250,42,0.0013\n") + second + "\n");
    const auto run = RunCommand({"check", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out,
                HasSubstr(std::string("Lehetetlen esetek (1):\n  2. eset: ") + says + "\n"));
  }
}

// A blank result is no measurement at all, so it tells nothing of where the others came from:
// it is counted and named, and the other cases are judged as before.
TEST_P(CheckCommand, CountsABlankResultAsBlank) {
  const std::string path = Measured("");
  DataTable table = ReadDataFile(path);
  table.cases.at(2).back() = testing::kBlank;
  table.cases.at(6).back() = testing::kBlank;
  WriteDataFile(path, table);
  const auto run = Check(path, "");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("Esetek száma: 58\nÜres az eredmény 2 esetben (3., 7.); ezek nem "
                                 "ellenőrizhetők.\nLehetetlen eset: nincs\n"));
  EXPECT_THAT(run.out, HasSubstr("Eredmény: a mérések ebből a kísérletből származhatnak."));
}

struct ImpossibleCase {
  const char* name;
  std::vector<double> values;  // X1, X2, X3, EREDMENY
  const char* says;
  // Names the case in test output.
  friend void PrintTo(const ImpossibleCase& c, std::ostream* os) { *os << c.name; }
};

class CheckImpossibleTest : public ::testing::TestWithParam<ImpossibleCase> {};

TEST_P(CheckImpossibleTest, NamesWhy) {
  testing::TempFolder folder;
  WriteDataFile(folder / "f.sta", {{"X1", "X2", "X3", "EREDMENY"}, {GetParam().values}});
  const auto run = RunCommand({"check", (folder / "f.sta").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr(std::string("  1. eset: ") + GetParam().says)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, CheckImpossibleTest,
    ::testing::Values(ImpossibleCase{"FactorOutOfRange", {13, 500, 42, 0.0013}, "X2 a tartományán"},
                      ImpossibleCase{
                          "FactorBlank", {13, testing::kBlank, 42, 0.0013}, "X2 értéke hiányzik"},
                      ImpossibleCase{"Zero", {13, 250, 42, 0}, "érték 0, ilyen értéket"},
                      ImpossibleCase{"FarBeyondTheError", {13, 250, 42, 0.1}, "érték 0.1, a hiba"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckCommand, ReadsTheFactorsFromTheFirstColumnGiven) {
  testing::TempFolder folder;
  const std::string path = (folder / "f.sta").string();
  WriteDataFile(path, {{"Sor", "A", "B", "C"}, {{1, 13, 250, 42}, {2, 120, 350, 50}}});
  EXPECT_EQ(RunCommand({"series", "--first-column", "2", "--seed", kHonestSeed, path}).status, 0);
  const auto run = RunCommand({"check", path, "--first-column", "2"});
  EXPECT_EQ(RunCommand({"check", path}).status, 2);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("Esetek száma: 2\n"));
}

TEST(CheckCommand, RefusesBadInputWithOneLine) {
  testing::TempFolder folder;
  const std::string noResult = (folder / "n.sta").string();
  WriteDataFile(noResult, {{"A", "B", "C"}, {{13, 250, 42}}});
  for (const Arguments& args :
       {Arguments{"check"}, Arguments{"check", noResult}, Arguments{"check", "/nonexistent.sta"},
        Arguments{"check", noResult, "--first-column", "0"},
        Arguments{"check", noResult, "--definition", "/nonexistent.def"}}) {
    testing::ExpectRefusedWithOneLine(args);
  }
}

}  // namespace
}  // namespace meresszim
