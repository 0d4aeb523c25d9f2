// `class report`: each student's best result against their own variant's optimum, on screen and
// in the files it writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "classroom/sqlite_store.h"
#include "datafile/xlsx/zip.h"
#include "model/definition.h"
#include "model/surface.h"
#include "tests/app/command_run.h"
#include "tests/classroom/class_fixture.h"

namespace meresszim::testing {
namespace {

using ::testing::HasSubstr;

// Logs measurements straight into a class database and checks the report that the command then
// makes of them. VariantOf turns a student's stored definition into a model state, NearOptimum
// picks a place at a known distance from that model's largest value, and the fixture appends the
// results found there inside one transaction. The report command runs only after the commit.
// Expected values therefore come from the same model functions as the logged ones, not from fixed
// numbers. The test of the smallest goal builds its own class, because the fixture's class looks
// for the largest result.
ModelState VariantOf(const StudentRecord& student) {
  const auto definition = ParseDefinition(student.definition);
  // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
  // void.
  EXPECT_TRUE(definition);
  const auto state = LoadModelState(definition.value(), '.');
  EXPECT_TRUE(state);
  return state.value();
}

// The optimum's factor values, factor A moved by `shift` of its range toward the middle.
std::vector<double> NearOptimum(const ModelState& state, double shift) {
  // The model must have a largest value, since the result is used without a check.
  const SurfacePoint best = *FindMeasuredExtremes(state).largest;
  // Starting from the current settings keeps the factors other than A and B where the variant has
  // them.
  std::vector<double> place = state.FactorValue;
  // FactorA and FactorB count from 1, the vectors from 0.
  const auto a = static_cast<std::size_t>(state.FactorA - 1);
  const auto b = static_cast<std::size_t>(state.FactorB - 1);
  place[a] = best.a;
  place[b] = best.b;
  const double range = state.FactorMax[a] - state.FactorMin[a];
  const double middle = (state.FactorMax[a] + state.FactorMin[a]) / 2;
  // Moving toward the middle keeps the place inside the range for a shift of up to one half. With
  // a range of 10 to 30 and a shift of 0.25, an optimum at 30 moves to 25 and one at 12 moves to
  // 17.
  place[a] += (best.a < middle ? 1 : -1) * shift * range;
  return place;
}

// A class of three with a limit of 20 measurements, where two students have one logged request of
// two measurements each and the third has none.
class ClassReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeClass(temp_, "osztaly", "nev\nAnna\nBéla\nCili\n", 20);
    auto store = OpenSqliteClass(temp_.File("osztaly/osztaly.sqlite"), false);
    ASSERT_TRUE(store) << store.error();
    const auto students = store.value()->Students();
    ASSERT_TRUE(students);
    // Begin, Append and Commit give something that tests true when they fail, hence ASSERT_FALSE.
    ASSERT_FALSE(store.value()->Begin());
    // Anna at her optimum, Béla a quarter of a range away from his; Cili has not measured.
    for (std::size_t k = 0; k < 2; ++k) {
      const ModelState state = VariantOf(students.value()[k]);
      const std::vector<double> place = NearOptimum(state, k == 0 ? 0.0 : 0.25);
      // The model value goes through NoErrorValue, as the report's optimum must too; otherwise the
      // two could not be compared for equality.
      const double value =
          NoErrorValue(state.TransformKind,
                       ModelValueAt(state, place[state.FactorA - 1], place[state.FactorB - 1]));
      // The first result lies 1000 below the second, so the best of the pair is the one measured
      // at `place`.
      ASSERT_FALSE(store.value()->Append({students.value()[k].id,
                                          "r",
                                          true,
                                          {state.FactorValue, place},
                                          {value - 1000, value},
                                          "2026-12-17T10:00:00.000Z"}));
    }
    ASSERT_FALSE(store.value()->Commit());
  }
  TempFolder temp_;
};

TEST_F(ClassReportTest, TheDistanceIsZeroAtTheOptimumAndAShareOfTheRangeForAMiss) {
  const std::string out = temp_.File("jelentes.csv");
  const CommandRun run = RunCommand({"class", "report", temp_.File("osztaly"), "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  const Contents contents = ReadContents(out);
  // Columns are looked up by name because their positions shift with the number of factors. A
  // missing name is reported, but the lambda still returns a position.
  const auto column = [&](const std::string& name) {
    const auto at = std::find(contents.names.begin(), contents.names.end(), name);
    EXPECT_NE(at, contents.names.end()) << name;
    return static_cast<std::size_t>(at - contents.names.begin());
  };
  ASSERT_EQ(contents.cases.size(), 3u);
  const auto& anna = contents.cases[0];
  const auto& bela = contents.cases[1];
  const auto& cili = contents.cases[2];
  // Measurements are counted, not requests: one request with two cases gives 2.
  EXPECT_EQ(anna[column("meresek")], 2);
  EXPECT_EQ(anna[column("keret")], 20);
  // Exact equality holds because a shift of 0 adds nothing to the optimum's coordinate, so no
  // rounding comes in.
  EXPECT_EQ(anna[column("tavolsag")], 0);
  EXPECT_EQ(anna[column("legjobb")], anna[column("optimum")]);
  // Adding a quarter of the range and dividing by the range again may round, so this one needs a
  // tolerance.
  EXPECT_NEAR(bela[column("tavolsag")], 0.25, 1e-12);
  EXPECT_GT(bela[column("elteres")], 0);
  EXPECT_EQ(cili[column("meresek")], 0);
  // Without measurements the distance and the best result are blank, which reads as NaN; the
  // optimum depends on the variant alone and is still given.
  EXPECT_TRUE(std::isnan(cili[column("tavolsag")]));
  EXPECT_TRUE(std::isnan(cili[column("legjobb")]));
  EXPECT_FALSE(std::isnan(cili[column("optimum")]));
}

TEST_F(ClassReportTest, WritesAWorkbookAPageAndTheScreen) {
  const std::string xlsx = temp_.File("jelentes.xlsx");
  ASSERT_EQ(RunCommand({"class", "report", temp_.File("osztaly"), "--out", xlsx}).status, 0);
  const std::string bytes = ReadBytes(xlsx);  // the package reads from them: they must outlive it
  auto package = datafile::ZipPackage::Open(bytes);
  ASSERT_TRUE(package.ok());
  auto sheet = package.value().Read("xl/worksheets/sheet1.xml", 1 << 24);
  // Two things can go wrong: the read itself, and a part that is not in the package, which gives
  // an empty value.
  ASSERT_TRUE(sheet.ok() && sheet.value());
  EXPECT_THAT(*sheet.value(), HasSubstr("Béla"));
  EXPECT_THAT(*sheet.value(), HasSubstr("tavolsag"));
  EXPECT_EQ(ReadContents(xlsx).cases.size(), 3u);

  const std::string html = temp_.File("jelentes.html");
  ASSERT_EQ(RunCommand({"class", "report", temp_.File("osztaly"), "--out", html}).status, 0);
  const std::string page = ReadBytes(html);
  EXPECT_THAT(page, HasSubstr("<td>Béla</td>"));
  // With no web address and no `src=`, the page loads no picture or script from elsewhere.
  EXPECT_EQ(page.find("http"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);

  const CommandRun screen = RunCommand({"class", "report", temp_.File("osztaly")});
  EXPECT_EQ(screen.status, 0) << screen.err;
  EXPECT_THAT(screen.out, HasSubstr("Távolság"));
  EXPECT_THAT(screen.out, HasSubstr("Cili"));
}

TEST_F(ClassReportTest, DrawsOnePicturePerStudentNamedAfterThem) {
  const CommandRun run =
      RunCommand({"class", "report", temp_.File("osztaly"), "--pictures", temp_.File("kepek")});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"01-Anna.png", "02-Béla.png", "03-Cili.png"}) {
    // A PNG file starts with one byte that is not text, followed by these three letters. The
    // number in the file name is the student's place in the roster.
    EXPECT_EQ(ReadBytes(temp_.File(std::string("kepek/") + name)).substr(1, 3), "PNG") << name;
  }
  // When only pictures are asked for, the table stays off the screen.
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Távolság")));
}

// Another extension would have made a .sta file, after the pictures had been written.
TEST_F(ClassReportTest, RefusesAnotherFormatBeforeWritingAnything) {
  for (const char* name : {"jelentes.png", "jelentes.sta", "jelentes"}) {
    const CommandRun run = RunCommand({"class", "report", temp_.File("osztaly"), "--out",
                                       temp_.File(name), "--pictures", temp_.File("kepek")});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_THAT(run.err, HasSubstr("A jelentés .csv, .xlsx vagy .html fájlba írható")) << name;
    // Checked within the loop, so a folder left by one name cannot be blamed on the next.
    EXPECT_FALSE(std::filesystem::exists(temp_.File(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(temp_.File("kepek"))) << name;
  }
}

TEST_F(ClassReportTest, TakesTheExtensionInEitherCase) {
  const std::string html = temp_.File("JELENTES.HTML");
  ASSERT_EQ(RunCommand({"class", "report", temp_.File("osztaly"), "--out", html}).status, 0);
  // Fifteen is the length of the expected opening, so the file must begin with it, without a byte
  // order mark.
  EXPECT_EQ(ReadBytes(html).substr(0, 15), "<!DOCTYPE html>");
}

TEST(ClassGoal, TheSmallestResultIsTheBestWithGoalMin) {
  TempFolder temp;
  WriteBytes(temp.File("nevsor.csv"), "nev\nAnna\n");
  const CommandRun made =
      RunCommand({"class", "new", temp.File("osztaly"), "--roster", temp.File("nevsor.csv"),
                  "--definition", kSigma0Definition, "--seed", "3", "--goal", "min"});
  ASSERT_EQ(made.status, 0) << made.err;
  auto store = OpenSqliteClass(temp.File("osztaly/osztaly.sqlite"), false);
  ASSERT_TRUE(store);
  // The goal is stored as a sign, and `min` is -1.
  EXPECT_EQ(store.value()->Info().value().goal, -1);
  const auto students = store.value()->Students();
  const ModelState state = VariantOf(students.value()[0]);
  ASSERT_FALSE(store.value()->Begin());
  // The results 5 and 3 are made up and both belong to the same settings, so the report has to
  // take what was logged and not compute it from the model. With the goal at the largest, 5 would
  // be the best.
  ASSERT_FALSE(store.value()->Append({students.value()[0].id,
                                      "r",
                                      true,
                                      {state.FactorValue, state.FactorValue},
                                      {5, 3},
                                      "2026-12-17T10:00:00.000Z"}));
  ASSERT_FALSE(store.value()->Commit());
  const std::string out = temp.File("jelentes.csv");
  ASSERT_EQ(RunCommand({"class", "report", temp.File("osztaly"), "--out", out}).status, 0);
  const Contents contents = ReadContents(out);
  EXPECT_EQ(contents.cases[0][3], 3);  // legjobb
  const auto smallest = FindMeasuredExtremes(state).smallest;
  ASSERT_TRUE(smallest);
  // The factor columns stand between the best result at index 3 and the optimum, so the optimum's
  // index grows with them: with three factors it is 7.
  EXPECT_EQ(contents.cases[0][4 + state.FactorCount],
            NoErrorValue(state.TransformKind, smallest->y));
  // The folder is new and the roster was accepted above, so the unknown goal is what is refused.
  EXPECT_EQ(RunCommand({"class", "new", temp.File("masik"), "--roster", temp.File("nevsor.csv"),
                        "--goal", "legjobb"})
                .status,
            2);
}

}  // namespace
}  // namespace meresszim::testing
