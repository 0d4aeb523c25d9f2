// meresszim series, end to end through the command line with captured streams: the design files
// that run, the ones refused with a reason, and the file left unchanged by every refusal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/command_line.h"
#include "datafile/sta.h"
#include "tests/app/command_run.h"
#include "tests/series/design_file.h"

namespace meresszim {
namespace {

using testing::CommandRun;
using testing::DataTable;
using ::testing::HasSubstr;
using testing::ReadDataFile;
using testing::RunCommand;
using testing::WriteDataFile;

const std::string kPlain = MERESSZIM_FIXTURES_DIR "/../ui/fixtures/definition_plain.txt";
const std::string kSqrt = MERESSZIM_FIXTURES_DIR "/../ui/fixtures/definition_sqrt.txt";
constexpr double kAtStartValues = 765.4834;  // the plain experiment at x = 13, 250, 42

// Takes the arguments by value, so putting "series" in front changes only the copy.
// FillsAnEmptyResultVariableAndRefusesOneWithResults depends on this: it passes the same list
// twice.
CommandRun Series(Arguments args) {
  args.insert(args.begin(), "series");
  return RunCommand(args);
}

// Opened in binary mode so that no line ending is translated and the before and after comparisons
// see the bytes as stored. A file that cannot be opened gives an empty string, not an error.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The parameter is a file extension with its dot, so each TEST_P below runs once for every format
// listed at the instantiation.
class SeriesCommand : public ::testing::TestWithParam<std::string> {
 protected:
  // The name depends on the extension alone, so a second call in the same test writes the same
  // path again. Tests that loop rely on this to start each run from a fresh design.
  std::string Design(const DataTable& table) {
    const auto path = folder_ / ("design" + GetParam());
    WriteDataFile(path, table);
    return path.string();
  }

  testing::TempFolder folder_;
};

TEST_P(SeriesCommand, RunsAFileThatHoldsExactlyTheFactors) {
  const std::string path = Design({{"A", "B", "C"}, {{13, 250, 42}, {240, 490, 100}}});
  const CommandRun run = Series({"--definition", kPlain, path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2 eset szimulálva.\n");
  EXPECT_EQ(run.err, "");
  const DataTable after = ReadDataFile(path);
  EXPECT_EQ(after.names, (std::vector<std::string>{"A", "B", "C", "EREDMENY"}));
  // The result is appended behind the three factors, at index 3. The first case holds 13, 250, 42,
  // the very point that kAtStartValues belongs to.
  EXPECT_NEAR(after.cases.at(0).at(3), kAtStartValues, 1e-4);
}

TEST_P(SeriesCommand, ReadsTheFactorsFromTheFirstColumnGiven) {
  // The option counts columns from 1, so 3 skips Run and Block and reads A, B, C. Two leading
  // columns, three factors and the appended result make the 6 names expected below, with the
  // result at index 5. The second case repeats the factors under another Run, so it must give the
  // same value.
  const std::string path =
      Design({{"Run", "Block", "A", "B", "C"}, {{1, 7, 13, 250, 42}, {2, 7, 13, 250, 42}}});
  const CommandRun run = Series({"--first-column", "3", "--definition", kPlain, path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2 eset szimulálva.\n");
  const DataTable after = ReadDataFile(path);
  ASSERT_EQ(after.names.size(), 6u);
  EXPECT_NEAR(after.cases.at(1).at(5), kAtStartValues, 1e-4);
}

// One row of the refusal table. `what` only labels a failed check, `reason` is a part of the
// expected error text, and `options` go before the file name. The default status suits bad input;
// a row names another one only when the run itself fails.
struct Refusal {
  const char* what;
  DataTable design;
  Arguments options;
  const char* reason;
  int status = kExitBadInput;
};

// With V variables and F factors the first column may be 1 to V - F + 1: four variables and three
// factors give 4 - 3 + 1 = 2, hence "1 és 2 között" in the messages. The case without a result
// stands second, behind one that can be computed, so the message must name the case that failed.
// The largest seed is 2^63 - 1, and the row beyond it is larger by exactly one.
const Refusal kRefusals[] = {
    {"more variables than factors",
     {{"A", "B", "C", "D"}, {{13, 250, 42, 0}}},
     {},
     "--first-column"},
    {"fewer variables than factors", {{"A", "B"}, {{13, 250}}}, {}, "legalább annyi változónak"},
    {"fewer variables than factors with a first column",
     {{"A", "B"}, {{13, 250}}},
     {"--first-column", "1"},
     "legalább annyi változónak"},
    {"the largest first column the option reads",
     {{"A", "B", "C", "D"}, {{13, 250, 42, 0}}},
     {"--first-column", "32767"},
     "a --first-column értéke (32767) 1 és 2 között lehet."},
    {"a first column too far right",
     {{"A", "B", "C", "D"}, {{13, 250, 42, 0}}},
     {"--first-column", "3"},
     "a --first-column értéke (3) 1 és 2 között lehet."},
    {"a first column that is no number",
     {{"A", "B", "C"}, {{13, 250, 42}}},
     {"--first-column", "x"},
     "--first-column"},
    {"a first column of 0",
     {{"A", "B", "C"}, {{13, 250, 42}}},
     {"--first-column", "0"},
     "--first-column"},
    {"a file without cases", {{"A", "B", "C"}, {}}, {}, "nincs egyetlen eset sem"},
    {"a value out of range",
     {{"A", "B", "C"}, {{13, 250, 42}, {13, 500, 42}}},
     {},
     "Hibás adat: A 2. eset X2 faktorának értéke az értelmezési tartományon kívül esik: 500 "
     "(210 és 490 között lehet)."},
    {"a blank value",
     {{"A", "B", "C"}, {{13, 250, 42}, {testing::kBlank, 250, 42}}},
     {},
     "Hibás adat: A 2. eset X1 faktorának értéke hiányzik."},
    {"a case without a result",
     {{"A", "B", "C"}, {{240, 210, 0}, {13, 250, 42}}},
     {"--definition", kSqrt},
     "2. eset",
     kExitFailure},
    {"an unknown option", {{"A", "B", "C"}, {{13, 250, 42}}}, {"--fast"}, "--fast"},
    {"a seed that is no number",
     {{"A", "B", "C"}, {{13, 250, 42}}},
     {"--seed", "nyár"},
     "A --seed értéke 0 és 9223372036854775807 közötti egész szám legyen: nyár"},
    {"a negative seed", {{"A", "B", "C"}, {{13, 250, 42}}}, {"--seed", "-1"}, "--seed értéke"},
    {"a seed beyond the largest",
     {{"A", "B", "C"}, {{13, 250, 42}}},
     {"--seed", "9223372036854775808"},
     "--seed értéke"},
    {"a seed with a fraction",
     {{"A", "B", "C"}, {{13, 250, 42}}},
     {"--seed", "7.5"},
     "--seed értéke"},
};

TEST_P(SeriesCommand, RefusesWithAReasonAndLeavesTheFileAsItWas) {
  for (const Refusal& refusal : kRefusals) {
    const std::string path = Design(refusal.design);
    // Taken after the design is written and before the run, since every turn of the loop rewrites
    // the same path.
    const std::string before = Bytes(path);
    Arguments args = refusal.options;
    args.push_back(path);
    const CommandRun run = Series(args);
    EXPECT_EQ(run.status, refusal.status) << refusal.what;
    EXPECT_EQ(run.out, "") << refusal.what;
    EXPECT_THAT(run.err, HasSubstr(refusal.reason)) << refusal.what;
    // Exactly one line break means that the reason is a single line, with no usage text or second
    // message after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << refusal.what;
    EXPECT_EQ(Bytes(path), before) << refusal.what;
  }
}

TEST_P(SeriesCommand, RefusesAFileThatIsOpenElsewhere) {
  const std::string path = Design({{"A", "B", "C"}, {{13, 250, 42}}});
  // The handle stays open during the run, so the command meets a file that is already in use. A
  // handle of 0 means that the open failed, and the test would then prove nothing.
  const StaHandle held = StaOpenFile(path.c_str());
  ASSERT_NE(held, 0);
  const CommandRun run = Series({path});
  // Closed before the file is read back below. Three names there mean that no result column was
  // added.
  StaCloseFile(held);
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_THAT(run.err, ::testing::StartsWith("meresszim: " + path + ": "));
  EXPECT_THAT(run.err, HasSubstr("megnyitotta"));
  EXPECT_EQ(ReadDataFile(path).names.size(), 3u);
}

TEST_P(SeriesCommand, AFailedWriteEndsWithStatus1AndLeavesTheFileAsItWas) {
  const std::string path = Design({{"A", "B", "C"}, {{13, 250, 42}}});
  const std::string before = Bytes(path);
  testing::ScriptedIo io;
  // ENOSPC is the system's error for a full disk. The design is written and its bytes are taken
  // before the scripted I/O is put in place, so the failure can hit only the series run.
  io.FailAt(1, ENOSPC);
  // Declared outside the block so that the checks can read it once `scoped` has ended.
  CommandRun run{};
  {
    datafile::ScopedFileIo scoped(io);
    run = Series({path});
  }
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_THAT(run.err, ::testing::StartsWith("meresszim: " + path + ": "));
  EXPECT_THAT(run.err, HasSubstr("NEM sikerült"));
  EXPECT_EQ(Bytes(path), before);
}

// A run that anyone repeats: the same seed writes the same bytes; another seed, and the clock
// without a seed, give other measurements in every case.
TEST_P(SeriesCommand, ASeedRepeatsTheRunByteForByte) {
  struct Written {
    std::string bytes;
    std::vector<double> results;
  };
  // Writes the design anew before each run, so no run starts from the results of the one before.
  // Bytes can then differ only through the seed.
  const auto run = [this](Arguments options) {
    const std::string path =
        Design({{"A", "B", "C"}, {{13, 250, 42}, {240, 490, 100}, {120, 350, 50}}});
    options.push_back(path);
    const CommandRun series = Series(options);
    EXPECT_EQ(series.status, 0) << series.err;
    EXPECT_EQ(series.out, "3 eset szimulálva.\n");
    Written written{Bytes(path), {}};
    // The result column is the last one, so the last value of each case is its measurement.
    for (const auto& values : ReadDataFile(path).cases) written.results.push_back(values.back());
    return written;
  };
  const Written seeded = run({"--seed", "2026"});
  EXPECT_EQ(run({"--seed", "2026"}).bytes, seeded.bytes);
  // The empty option list is the run without a seed. Each case is compared with its own
  // counterpart, so one repeated measurement is enough to fail; the size check above the loop
  // guards the indexing.
  for (const Written& other : {run({"--seed", "2027"}), run({})}) {
    ASSERT_EQ(other.results.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NE(other.results[k], seeded.results[k]) << k + 1;
  }
}

// Test names may hold only letters, digits and underscores, so the dot is cut off: ".sta" becomes
// "sta".
INSTANTIATE_TEST_SUITE_P(Formats, SeriesCommand, ::testing::Values(".sta", ".csv"),
                         [](const auto& info) { return info.param.substr(1); });

// Nothing to measure is an error in every format, not "0 eset szimulálva".
TEST(SeriesCommandLine, RefusesADesignWithoutCasesInEveryFormat) {
  testing::TempFolder folder;
  for (const std::string& extension : testing::EveryExtension()) {
    const auto path = folder / ("design" + extension);
    WriteDataFile(path, {{"A", "B", "C"}, {}});
    const std::string before = Bytes(path);
    const CommandRun run = Series({path.string()});
    EXPECT_EQ(run.status, kExitBadInput) << extension;
    EXPECT_THAT(run.err, HasSubstr("nincs egyetlen eset sem")) << extension;
    EXPECT_EQ(Bytes(path), before) << extension;
  }
}

// A .sav or .dta template's empty EREDMENY is filled, for two variables of those formats may not
// share a name; once it holds results, a second run refuses with status 2 and leaves the file
// byte for byte.
TEST(SeriesCommandLine, FillsAnEmptyResultVariableAndRefusesOneWithResults) {
  testing::TempFolder folder;
  const double blank = StaMissingValue();
  for (const std::string extension : {".sav", ".dta"}) {
    const auto path = folder / ("template" + extension);
    WriteDataFile(path,
                  {{"X1", "X2", "X3", "EREDMENY"}, {{13, 250, 42, blank}, {240, 490, 100, blank}}});
    // The template has four variables for three factors, and such a file is refused unless the
    // first column is given.
    const Arguments args = {"--definition", kPlain, "--first-column", "1", path.string()};
    const CommandRun first = Series(args);
    EXPECT_EQ(first.status, 0) << extension << first.err;
    const DataTable filled = ReadDataFile(path);
    // Still four names: the result went into the existing variable, and none was appended.
    EXPECT_EQ(filled.names, (std::vector<std::string>{"X1", "X2", "X3", "EREDMENY"})) << extension;
    EXPECT_NEAR(filled.cases.at(0).at(3), kAtStartValues, 1e-4) << extension;
    const std::string before = Bytes(path);
    // The arguments are the same as before; only the file has changed. The refusal therefore comes
    // from the values that the first run put into EREDMENY.
    const CommandRun second = Series(args);
    EXPECT_EQ(second.status, kExitBadInput) << extension;
    EXPECT_THAT(second.err, HasSubstr("4. változójában (EREDMENY) már vannak értékek, és egy " +
                                      extension + " fájlban két változónak nem lehet azonos neve"))
        << extension;
    EXPECT_EQ(Bytes(path), before) << extension;
  }
}

TEST(SeriesCommandLine, RefusesAMissingFileAndAMissingName) {
  const CommandRun missing = Series({"/nonexistent/design.sta"});
  // A file that does not exist counts as bad input, whereas one held open elsewhere ends with
  // kExitFailure.
  EXPECT_EQ(missing.status, kExitBadInput);
  EXPECT_THAT(missing.err, ::testing::StartsWith("meresszim: /nonexistent/design.sta: "));
  EXPECT_THAT(missing.err, HasSubstr("nem létezik"));
  const CommandRun noName = Series({});
  EXPECT_EQ(noName.status, kExitBadInput);
  EXPECT_THAT(noName.err, HasSubstr("tervfájl"));
}

TEST(SeriesCommandLine, ExplainsItself) {
  const CommandRun run = Series({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("--first-column K"));
  EXPECT_THAT(run.out, HasSubstr("--seed N"));
}

}  // namespace
}  // namespace meresszim
