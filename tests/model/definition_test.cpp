/*
 * Checks how a text of id=text lines becomes the model's start state, or is refused with a message
 * that names the line or the id at fault. The work has two stages: parsing splits the lines and
 * finds faults of form, then loading reads typed values from the entries and checks their ranges.
 * The tests of single entries change one line of the built-in definition and load the result, so
 * the outcome hangs on that entry alone. The built-in values are thus a shared input: changing a
 * factor's limits there also changes which replacements are refused and the numbers in the
 * messages.
 */
#include "model/definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace meresszim {
namespace {

using ::testing::HasSubstr;

// The built-in definition with one entry replaced (or removed, for nullopt) and others added.
std::string BuiltInWith(int id, std::optional<std::string> text) {
  std::istringstream lines{std::string(BuiltInDefinitionText())};
  std::string result;
  // The equals sign belongs to the prefix: without it, id 1 would also match the lines of ids 10
  // to 15 and 100 to 111.
  const std::string prefix = std::to_string(id) + "=";
  bool replaced = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) {
      replaced = true;
      // The flag is already set here, so a removed entry is not appended again after the loop.
      if (!text) continue;
      line = prefix + *text;
    }
    result += line + "\n";
  }
  // Appended only if no line had the id, since ParseDefinition refuses a second entry with the
  // same id.
  if (!replaced && text) result += prefix + *text + "\n";
  return result;
}

// Runs both stages and hands a parse error on as its own, so a test sees one result whichever
// stage refuses the text.
Result<ModelState> Load(const std::string& text, char separator = '.') {
  auto definition = ParseDefinition(text);
  if (!definition) return Error{definition.error()};
  return LoadModelState(definition.value(), separator);
}

// The parameter is the decimal separator of the locale; the built-in text has to give the same
// numbers with either one.
class BuiltInDefinitionTest : public ::testing::TestWithParam<char> {};

TEST_P(BuiltInDefinitionTest, GivesThisBuildsExperiment) {
  const auto loaded = Load(std::string(BuiltInDefinitionText()), GetParam());
  ASSERT_TRUE(loaded) << loaded.error();
  const ModelState& s = loaded.value();
  EXPECT_EQ(s.FactorCount, 3);
  // Each factor takes five ids in a row, in the order of the vectors checked here: lower limit,
  // upper limit, start value, coded lower and coded upper limit. X2 has ids 6 to 10, which give
  // 210, 490, 250, -2 and 2.
  EXPECT_EQ(s.FactorMin, (std::vector<double>{0, 210, 0}));
  EXPECT_EQ(s.FactorMax, (std::vector<double>{240, 490, 100}));
  EXPECT_EQ(s.FactorValue, (std::vector<double>{13, 250, 42}));
  EXPECT_EQ(s.CodedMin, (std::vector<double>{-4, -2, -2}));
  EXPECT_EQ(s.CodedMax, (std::vector<double>{4, 2, 2}));
  // The five entries of a factor fill the other vectors; this one starts with a zero for each
  // factor.
  EXPECT_EQ(s.CodedValue, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(s.Coef, (std::array<double, 12>{12, 4.3, 2.3, -5, 0, 4.3, -5, 4, 4.3, 21, -5, -50}));
  EXPECT_EQ(s.NoiseSigma, 2.0);
  EXPECT_EQ(s.FactorA, 1);
  EXPECT_EQ(s.FactorB, 2);
  EXPECT_EQ(s.ResponseSign, 1);
  EXPECT_EQ(s.TransformKind, 1);
  EXPECT_FALSE(s.SeriesModeEnabled);
}

INSTANTIATE_TEST_SUITE_P(EitherSeparator, BuiltInDefinitionTest, ::testing::Values('.', ','));

TEST(ParseDefinition, SkipsCommentsAndBlankLinesAndKeepsTextsAsTheyStand) {
  // The first line begins with a UTF-8 byte order mark, which must not hide the comment sign.
  // Entries split at the first equals sign, so " a=b " keeps its own. Blanks around the id are
  // dropped, blanks in the text stay, and the carriage return of a CRLF line end goes.
  const auto parsed = ParseDefinition(
      "\xEF\xBB\xBF# comment\r\n\r\n  # indented comment\n"
      "1= a=b \r\n 2 =x\n3=");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed.value().Text(1), " a=b ");
  EXPECT_EQ(parsed.value().Text(2), "x");
  // An empty text is an entry with nothing in it, distinct from an id that does not occur, which
  // gives nullopt.
  EXPECT_EQ(parsed.value().Text(3), "");
  EXPECT_EQ(parsed.value().Text(4), std::nullopt);
}

struct BadLineCase {
  const char* text;
  const char* message;
  // Names the case in test output.
  friend void PrintTo(const BadLineCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.text));
  }
};

class ParseDefinitionRefusalTest : public ::testing::TestWithParam<BadLineCase> {};

// Calls the parser alone: these lines are refused for their form, before any value is read.
TEST_P(ParseDefinitionRefusalTest, NamesTheLine) {
  const auto parsed = ParseDefinition(GetParam().text);
  ASSERT_FALSE(parsed);
  EXPECT_THAT(parsed.error(), HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    BadLines, ParseDefinitionRefusalTest,
    ::testing::Values(BadLineCase{"0=3\nno equals sign\n", "a 2. sor nem „azonosító=szöveg”"},
                      BadLineCase{"x=3\n", "az 1. sor"}, BadLineCase{"-1=3\n", "az 1. sor"},
                      BadLineCase{"=3\n", "az 1. sor"},
                      BadLineCase{"0=3\n# c\n0=4\n", "a 3. sor a 0 azonosítót másodszor"}));

struct MalformedCase {
  int id;
  std::optional<std::string> text;  // nullopt: the entry is missing
  const char* message;
  // Names the case in test output.
  friend void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << "id " << c.id << " = " << (c.text ? ::testing::PrintToString(*c.text) : "(missing)");
  }
};

class MalformedDefinitionTest : public ::testing::TestWithParam<MalformedCase> {};

// Checks the common opening of the message and the part special to the case separately, so the
// words between them may change.
TEST_P(MalformedDefinitionTest, IsRefusedNamingTheId) {
  const MalformedCase& c = GetParam();
  const auto loaded = Load(BuiltInWith(c.id, c.text));
  ASSERT_FALSE(loaded);
  EXPECT_THAT(loaded.error(), HasSubstr("Hibás kísérletleírás"));
  EXPECT_THAT(loaded.error(), HasSubstr(c.message));
}

// With three factors the last factor id is 5 * 2 + 5 = 15, the coded upper limit of X3; 105 is one
// of the twelve coefficients at 100 to 111.
INSTANTIATE_TEST_SUITE_P(
    MissingIds, MalformedDefinitionTest,
    ::testing::Values(MalformedCase{0, std::nullopt, "hiányzik a 0 azonosítójú"},
                      MalformedCase{7, std::nullopt, "hiányzik a 7 azonosítójú"},
                      MalformedCase{15, std::nullopt, "hiányzik a 15 azonosítójú"},
                      MalformedCase{105, std::nullopt, "hiányzik a 105 azonosítójú"},
                      MalformedCase{200, std::nullopt, "hiányzik a 200 azonosítójú"},
                      MalformedCase{204, std::nullopt, "hiányzik a 204 azonosítójú"},
                      MalformedCase{999, std::nullopt, "hiányzik a 999 azonosítójú"}));

// The form counts, not just the value: "3.0" is refused although it equals 3. A single sign may
// stand directly before the digits, and 40000 is refused because it exceeds 32767, the largest
// 16-bit value.
INSTANTIATE_TEST_SUITE_P(
    NotWholeNumbers, MalformedDefinitionTest,
    ::testing::Values(MalformedCase{0, "3.0", "a 0 azonosítójú bejegyzés („3.0”) nem egész"},
                      MalformedCase{0, "", "a 0 azonosítójú bejegyzés („”) nem egész"},
                      MalformedCase{201, "egy", "a 201 azonosítójú bejegyzés („egy”) nem egész"},
                      MalformedCase{202, "2x", "a 202 azonosítójú"},
                      MalformedCase{203, "40000", "a 203 azonosítójú"},
                      MalformedCase{204, "+", "a 204 azonosítójú"},
                      MalformedCase{203, "+-5", "a 203 azonosítójú bejegyzés („+-5”) nem egész"},
                      MalformedCase{203, "++5", "a 203 azonosítójú"},
                      MalformedCase{203, "-+5", "a 203 azonosítójú"},
                      MalformedCase{203, "--5", "a 203 azonosítójú"},
                      MalformedCase{203, "+ 5", "a 203 azonosítójú"}));

INSTANTIATE_TEST_SUITE_P(
    NotTruthValues, MalformedDefinitionTest,
    ::testing::Values(MalformedCase{999, "igen",
                                    "a 999 azonosítójú bejegyzés („igen”) nem logikai"},
                      MalformedCase{999, "", "a 999 azonosítójú"}));

// The count stops at 19 because a twentieth factor would take ids 96 to 100 and collide with the
// first coefficient. Ids 201 and 202 choose a factor and so end at the count, here 3. The last two
// cases make the upper limit equal to the lower one (210 for X2, 0 for X3), which leaves a range
// of no width.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, MalformedDefinitionTest,
    ::testing::Values(
        MalformedCase{0, "0", "a 0 azonosítójú bejegyzés (a faktorok száma) 1 és 19"},
        MalformedCase{0, "-3", "a 0 azonosítójú"}, MalformedCase{0, "20", "a 0 azonosítójú"},
        MalformedCase{201, "4", "a 201 azonosítójú bejegyzés (a modell egyik faktora) 1 és 3"},
        MalformedCase{201, "0", "a 201 azonosítójú"}, MalformedCase{202, "-1", "a 202 azonosítójú"},
        MalformedCase{7, "210", "a 6 és 7 azonosítójú bejegyzés (az X2 faktor"},
        MalformedCase{12, "0", "a 11 és 12 azonosítójú"}));

// Every value would fail the range check: nothing could be measured.
INSTANTIATE_TEST_SUITE_P(
    InvertedLimits, MalformedDefinitionTest,
    ::testing::Values(
        MalformedCase{2, "-10",
                      "az 1 és 2 azonosítójú bejegyzés (az X1 faktor alsó és felső "
                      "határa) fordított: az alsó határ (0) nagyobb a felsőnél (-10)."},
        MalformedCase{6, "490.5",
                      "a 6 és 7 azonosítójú bejegyzés (az X2 faktor alsó és felső "
                      "határa) fordított: az alsó határ (490.5) nagyobb"}));

struct AcceptedCase {
  int id;
  std::string text;
  // Names the case in test output.
  friend void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << "id " << c.id << " = " << ::testing::PrintToString(c.text);
  }
};

class AcceptedDefinitionTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedDefinitionTest, IsLoaded) {
  const auto loaded = Load(BuiltInWith(GetParam().id, GetParam().text));
  EXPECT_TRUE(loaded) << loaded.error();
}

// Blanks around a whole number are allowed, unlike a blank after its sign. -32768 is the lowest
// 16-bit value.
INSTANTIATE_TEST_SUITE_P(
    Edges, AcceptedDefinitionTest,
    ::testing::Values(AcceptedCase{0, " +3 "}, AcceptedCase{202, "1"},  // FactorA may equal FactorB
                      AcceptedCase{203, "-32768"}, AcceptedCase{204, "5"}, AcceptedCase{204, "-1"},
                      AcceptedCase{3, "500"}));  // a start value outside the range is not checked

struct TruthCase {
  std::string text;
  bool expected;
  // Names the case in test output.
  friend void PrintTo(const TruthCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
  }
};

class SeriesModeTest : public ::testing::TestWithParam<TruthCase> {};

TEST_P(SeriesModeTest, ReadsTheTruthValue) {
  const auto loaded = Load(BuiltInWith(999, GetParam().text));
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded.value().SeriesModeEnabled, GetParam().expected);
}

// A number is true unless it is zero, so -2 counts as true, and "0,5" is read as a half although
// Load passes a dot as separator. The words are taken in any case.
INSTANTIATE_TEST_SUITE_P(Texts, SeriesModeTest,
                         ::testing::Values(TruthCase{"0", false}, TruthCase{"1", true},
                                           TruthCase{"-2", true}, TruthCase{"0,5", true},
                                           TruthCase{" 0 ", false}, TruthCase{"True", true},
                                           TruthCase{"FALSE", false}));

// Whole numbers and truth values are refused when unreadable, but limits of that strictness do not
// apply to a start value or a coefficient: these become 0 and loading goes on.
TEST(LoadModelState, NumberThatIsNoNumberGivesZeroSilently) {
  const auto loaded = Load(BuiltInWith(3, ""));
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded.value().FactorValue[0], 0.0);
  const auto coefficient = Load(BuiltInWith(100, "tizenkettő"));
  ASSERT_TRUE(coefficient) << coefficient.error();
  EXPECT_EQ(coefficient.value().Coef[0], 0.0);
}

// Nineteen factors take ids 1..95, just below the coefficients at 100.
TEST(LoadModelState, ReadsNineteenFactors) {
  // Factor 19 is chosen as the second factor to check that the upper end of the choice follows the
  // count.
  std::string text = "0=19\n999=0\n200=0\n201=1\n202=19\n203=1\n204=0\n";
  for (int k = 100; k <= 111; ++k) text += std::to_string(k) + "=1\n";
  for (int i = 0; i < 19; ++i) {
    // The last factor, i = 18, starts at id 91 and gets 180 to 184 for ids 91 to 95. Its lower
    // limit stays below its upper one (180 < 181), as the range check needs.
    const int k = 5 * i + 1;
    for (int j = 0; j < 5; ++j)
      text += std::to_string(k + j) + "=" + std::to_string(i * 10 + j) + "\n";
  }
  const auto loaded = Load(text);
  ASSERT_TRUE(loaded) << loaded.error();
  const ModelState& s = loaded.value();
  ASSERT_EQ(s.FactorCount, 19);
  EXPECT_EQ(s.FactorMin[18], 180.0);
  EXPECT_EQ(s.FactorMax[18], 181.0);
  EXPECT_EQ(s.FactorValue[18], 182.0);
  EXPECT_EQ(s.CodedMin[18], 183.0);
  EXPECT_EQ(s.CodedMax[18], 184.0);
  EXPECT_EQ(s.CodedValue.size(), 19u);
}

}  // namespace
}  // namespace meresszim
