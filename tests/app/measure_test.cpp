// meresszim measure, end to end through the command line with captured streams. The fixture
// definition has an error scale of 0, so a measurement is the reciprocal of the model value.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/command_line.h"
#include "model/number_text.h"
#include "tests/app/command_run.h"

namespace meresszim {
namespace {

using testing::CommandRun;
using ::testing::HasSubstr;
using testing::kSigma0;
using ::testing::MatchesRegex;
using testing::RunCommand;

CommandRun Measure(Arguments args) {
  args.insert(args.begin(), "measure");
  return RunCommand(args);
}

// The pattern covers the whole output, one number and a newline, and the newline is cut off before
// parsing. Text that does not parse gives 0.0, which the callers then reject, as they expect a
// reciprocal well away from 0.
double Printed(const CommandRun& run) {
  EXPECT_THAT(run.out, MatchesRegex("-?[0-9.]+(E[-+][0-9]+)?\n"));
  return ParseNumber(std::string_view(run.out).substr(0, run.out.find('\n')), '.').value_or(0.0);
}

struct MeasureCase {
  Arguments values;
  // The value before the transformation; the test expects its reciprocal to be printed.
  double modelValue;
  // Names the case in test output.
  friend void PrintTo(const MeasureCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.values);
  }
};

class MeasureValuesTest : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureValuesTest, PrintsTheMeasurementForTheValues) {
  Arguments args = {"--definition", kSigma0};
  args.insert(args.end(), GetParam().values.begin(), GetParam().values.end());
  const CommandRun run = Measure(args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The expected values lie between 0.001 and 0.005, so 1e-15 demands about twelve correct digits;
  // a measurement printed with fewer would fail.
  EXPECT_NEAR(Printed(run), 1.0 / GetParam().modelValue, 1e-15);
}

// With 120 and 350 the model value is 317.18 whether factor 3 is 50, 0 or not given, and whether
// the text is 120 or 120,0. The rows with 0 and 210 and with 240 and 490 stand on the ends of the
// ranges, which have to be accepted.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, MeasureValuesTest,
    ::testing::Values(MeasureCase{{}, 5626303.0 / 7350.0},  // the start values 13, 250, 42
                      MeasureCase{{"120", "350", "50"}, 317.18},
                      MeasureCase{{"0", "210", "0"}, 827.18},
                      MeasureCase{{"240", "490", "100"}, 209.58},
                      // Factors not given keep their start values; factor 3 is not in the model.
                      MeasureCase{{"120", "350"}, 317.18},
                      MeasureCase{{"120,0", "350.0", "0"}, 317.18}));

TEST(Measure, ReadsCommaAndDotAlike) {
  const CommandRun comma = Measure({"--definition", kSigma0, "4,5"});
  const CommandRun dot = Measure({"--definition", kSigma0, "4.5"});
  EXPECT_EQ(comma.status, 0);
  EXPECT_EQ(comma.out, dot.out);
}

// Unlike the grid, which reads them as 0, the command line takes no text that is not a number,
// and says so also where 0 would lie outside the range.
TEST(Measure, RefusesEveryTextThatIsNoNumber) {
  // "1," and "120." lack digits after the mark, "12abc" only starts as a number, and 1e999 is too
  // large for a double.
  for (const char* text : {"", "abc", "1,", "Infinity", "NaN", "120.", "12abc", "1e999"}) {
    for (const std::string factor : {"1", "2"}) {
      Arguments args = {"--definition", kSigma0};
      // Values go to the factors in order, so a valid X1 has to come first for the bad text to
      // reach X2.
      if (factor == "2") args.push_back("120");
      args.push_back(text);
      const CommandRun run = Measure(args);
      EXPECT_EQ(run.status, kExitBadInput) << text;
      EXPECT_EQ(run.out, "") << text;
      // The whole message is compared, so the text has to be quoted back just as it was typed, the
      // empty one included.
      EXPECT_EQ(run.err, "meresszim: Hibás adat: Az X" + factor + " faktor értéke nem szám: „" +
                             text + "”.\n");
    }
  }
}

TEST(Measure, WithTheBuiltInExperimentPrintsANoisyReciprocal) {
  const CommandRun run = Measure({});
  EXPECT_EQ(run.status, 0) << run.err;
  // 1 / (765.48 + e) with |e| at most 2 · 25/√5.
  EXPECT_NEAR(Printed(run), 1.0 / 765.4834, 4e-5);
}

TEST(Measure, HelpPrintsTheUsage) {
  const CommandRun run = Measure({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("meresszim measure [--definition FÁJL] [ÉRTÉK...]"));
}

TEST(CommandLine, HelpStatesTheExitStatusesInHungarianPlaceholders) {
  const CommandRun run = RunCommand({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("2, ha a bemenet hibás"));
  // The newline belongs to the expected text, so this also fixes where the help breaks its line.
  EXPECT_THAT(run.out, HasSubstr("1, ha a\nbemenet jó, de a munka nem sikerült"));
  EXPECT_THAT(run.out, HasSubstr("meresszim convert [--csv-dialect comma|semicolon|tab] BE KI"));
  EXPECT_THAT(run.out, HasSubstr("meresszim show FÁJL"));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("[--definition FILE]")));
}

TEST(CommandLine, HelpNamesItsShortFormAndTheHelpOfEachCommand) {
  const CommandRun run = RunCommand({"--help"});
  EXPECT_THAT(run.out, HasSubstr("meresszim --help | -h | --version"));
  EXPECT_THAT(run.out, HasSubstr("meresszim PARANCS --help (vagy -h)"));
  EXPECT_THAT(run.out, HasSubstr("a -- után minden argumentum fájlnév vagy érték"));
  for (const char* command :
       {"measure", "series", "convert", "show", "key", "check", "surface", "variant"}) {
    for (const char* help : {"--help", "-h"}) {
      // Nothing else is given, so the help has to be answered before the command asks for its
      // files; show, for one, refuses to run without any.
      const CommandRun own = RunCommand({command, help});
      EXPECT_EQ(own.status, 0) << command << ' ' << help << ": " << own.err;
      EXPECT_THAT(own.out, HasSubstr(std::string("Használat: meresszim ") + command))
          << command << ' ' << help;
    }
  }
}

struct RefusalCase {
  const char* name;
  Arguments args;
  const char* message;
  // Names the case in test output.
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class MeasureRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MeasureRefusalTest, EndsWithStatusTwoAndOneLine) {
  const CommandRun run = Measure(GetParam().args);
  EXPECT_EQ(run.status, kExitBadInput);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  // One newline in all, and it is the last character: the message is a single complete line.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

// -1 starts with a dash and still has to be read as a value, refused for its range and not as an
// option. 220 lies inside the range of X2, so the fourth value is all that is wrong in
// TooManyValues. /dev/zero never comes to an end, so it has to be refused for what it is and not
// read through.
INSTANTIATE_TEST_SUITE_P(
    BadInput, MeasureRefusalTest,
    ::testing::Values(
        RefusalCase{
            "AboveRange",
            {"240,5"},
            "Hibás adat: Az X1 faktor értéke az értelmezési tartományon kívül esik: „240,5” (0 "
            "és 240 között lehet)."},
        RefusalCase{"NegativeValueIsNoOption",
                    {"-1"},
                    "Az X1 faktor értéke az értelmezési tartományon kívül esik: „-1”"},
        RefusalCase{"NoNumber", {"120", "abc"}, "Az X2 faktor értéke nem szám: „abc”"},
        RefusalCase{"TooManyValues", {"1", "220", "3", "4"}, "Túl sok érték"},
        RefusalCase{"UnknownOption", {"--fast"}, "Ismeretlen kapcsoló: --fast"},
        RefusalCase{
            "DefinitionWithoutFile", {"--definition"}, "A --definition után hiányzik az értéke."},
        RefusalCase{"MissingDefinitionFile",
                    {"--definition", MERESSZIM_FIXTURES_DIR "/no_such_definition.txt"},
                    "nem olvasható, mert a fájl vagy a mappája nem létezik: "},
        RefusalCase{"DefinitionIsAFolder",
                    {"--definition", MERESSZIM_FIXTURES_DIR},
                    "nem olvasható, mert ez egy mappa, nem fájl: "},
        RefusalCase{"EndlessDefinition", {"--definition", "/dev/zero"}, "nem közönséges fájl"}),
    [](const auto& info) { return std::string(info.param.name); });

// Definitions written for one test into a fresh folder.
class MeasureDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the test's name keeps the tests of one run
    // apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("meresszim_measure_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The fixture definition with some entries replaced: id to text.
  std::string DefinitionWith(const std::map<std::string, std::string>& replaced) {
    std::ifstream in(kSigma0);
    const std::filesystem::path path = folder_ / "definition.txt";
    std::ofstream out(path);
    // The id is the text before the first =. A line without one is compared whole, since substr
    // then takes all of it, and is copied unless it equals an id. An id that the fixture lacks is
    // not added.
    for (std::string line; std::getline(in, line);) {
      const auto entry = replaced.find(line.substr(0, line.find('=')));
      out << (entry == replaced.end() ? line : entry->first + "=" + entry->second) << '\n';
    }
    // The stream is closed as the function returns, so the file is complete before the caller
    // hands its path to a command.
    return path.string();
  }

  std::filesystem::path folder_;
};

TEST_F(MeasureDefinitionTest, BadDefinitionIsRefusedNamingTheId) {
  // 201 chooses a model factor, and 7 is none of the three factors.
  const CommandRun run = Measure({"--definition", DefinitionWith({{"201", "7"}})});
  EXPECT_EQ(run.status, kExitBadInput);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("a 201 azonosítójú"));
}

TEST_F(MeasureDefinitionTest, DefinitionOverOneMebibyteIsRefused) {
  // Comment lines pad the fixture past 1 MiB; the entries alone would load.
  const std::string path = DefinitionWith({});
  // The temporary stream is closed at the end of this statement, so the padding is on disk before
  // the command reads the file.
  std::ofstream(path, std::ios::app) << std::string(1024 * 1024, '#') << '\n';
  const CommandRun run = Measure({"--definition", path});
  EXPECT_EQ(run.status, kExitBadInput);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "meresszim: A kísérletleírás túl nagy (legfeljebb 1 MiB lehet): " + path + "\n");
}

TEST_F(MeasureDefinitionTest, ModelWithoutMeasurementFailsWithStatusOne) {
  // A negative model value has no logarithm.
  const CommandRun run = Measure({"--definition", DefinitionWith({{"203", "-1"}, {"204", "2"}})});
  // Status 1, not 2: the definition itself is accepted, and only the measurement has no result.
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("nem ad értelmezhető eredményt"));
}

}  // namespace
}  // namespace meresszim
