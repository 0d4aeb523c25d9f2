// `class check`: handed-in files proven from the class log, bit for bit or as a spreadsheet
// rounds; the student found from the results, in every format the program reads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "classroom/sqlite_store.h"
#include "tests/app/command_run.h"
#include "tests/classroom/class_fixture.h"

namespace meresszim::testing {
namespace {

using ::testing::HasSubstr;

// Each test gets a fresh class of Anna and Béla whose log is filled straight through the store, so
// the expected results are known digit by digit. The tests then write a file with Hand, run the
// program with Check and pick out its line with RowOf.
class ClassCheckTest : public ::testing::Test {
 protected:
  // The five measurements go in between Begin and Commit, after the class folder exists and its
  // students have ids. A fatal failure here keeps the test body from running on a half-filled log.
  void SetUp() override {
    MakeClass(temp_, "osztaly", "nev\nAnna\nBéla\n", std::nullopt);
    auto store = OpenSqliteClass(temp_.File("osztaly/osztaly.sqlite"), false);
    ASSERT_TRUE(store) << store.error();
    const auto students = store.value()->Students();
    ASSERT_TRUE(students);
    ASSERT_FALSE(store.value()->Begin());
    // Anna's measurements, then Béla's; the values need every digit to be told apart.
    Log(*store.value(), students.value()[0].id, "a", {{1, 300, 5}, {2, 310, 6}, {3, 320, 7}},
        {12.345678901234, 13.5, 0.1234567});
    Log(*store.value(), students.value()[1].id, "b", {{4, 330, 8}, {5, 340, 9}},
        {21.987654321, 22.25});
    ASSERT_FALSE(store.value()->Commit());
  }
  // cases[i] belongs to results[i], so both lists must have the same length and order.
  static void Log(ClassStore& store, std::int64_t student, const std::string& id,
                  std::vector<std::vector<double>> cases, std::vector<double> results) {
    ASSERT_FALSE(store.Append(
        {student, id, true, std::move(cases), std::move(results), "2026-12-17T10:00:00.000Z"}));
  }
  // Returns the full path, since that is what the program is given and what RowOf looks for in its
  // output.
  std::string Hand(const std::string& name, const std::string& csv) {
    WriteBytes(temp_.File(name), csv);
    return temp_.File(name);
  }
  CommandRun Check(Arguments files) {
    Arguments args = {"class", "check", temp_.File("osztaly"), "--csv"};
    args.insert(args.end(), files.begin(), files.end());
    return RunCommand(args);
  }
  // The .csv table's row of the file, without its name.
  static std::string RowOf(const CommandRun& run, const std::string& path) {
    // The comma is part of the search, so a path that merely begins with this one doesn't match. A
    // file without a row gives "", which fails any comparison with an expected row.
    const std::size_t at = run.out.find(path + ',');
    if (at == std::string::npos) return "";
    const std::size_t end = run.out.find('\n', at);
    return run.out.substr(at + path.size() + 1, end - at - path.size() - 1);
  }
  TempFolder temp_;
};

// The same three cases and results that SetUp logs for Anna, with all digits kept.
constexpr const char* kAnna =
    "X1,X2,X3,EREDMENY\n1,300,5,12.345678901234\n2,310,6,13.5\n3,320,7,0.1234567\n";

TEST_F(ClassCheckTest, ProvesAStudentsOwnFileAndNamesThem) {
  const std::string file = Hand("anna.csv", kAnna);
  const CommandRun run = Check({file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out,
              HasSubstr("fajl,diak,esetek,igazolt,kerekitett,nincs_a_naploban,mas_diaktol\n"));
  // Three cases, three proven, none rounded; the two empty fields at the end mean no row is absent
  // from the log and none comes from another student.
  EXPECT_EQ(RowOf(run, file), "Anna,3,3,0,,");
}

// `what` becomes part of the test's name, so it must be unique and made of letters and digits
// only; `row` is the expected line without the file name.
struct Handed {
  const char* what;
  const char* csv;
  int status;
  const char* row;
};

class ClassCheckCases : public ClassCheckTest, public ::testing::WithParamInterface<Handed> {};

TEST_P(ClassCheckCases, ReportsEachCaseAsTheLogHoldsIt) {
  const std::string file = Hand("beadott.csv", GetParam().csv);
  const CommandRun run = Check({file});
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(RowOf(run, file), GetParam().row) << run.out;
}

// The status is 1 once a row isn't in the log, while rounded rows and rows of another student keep
// it 0. For 12.345678901234 the log proves 12.35, its value rounded to two decimals, but not
// 12.34. In RoundedByASpreadsheet 13.5 is exact, so only two of the three count as rounded. "2."
// is the data row's number, counted without the header. With nothing proven the student stays
// empty; in Mixed, Anna has two rows against Béla's one, so she is named and he goes in the last
// column.
INSTANTIATE_TEST_SUITE_P(
    Files, ClassCheckCases,
    ::testing::Values(
        Handed{"OneValueChanged",
               "X1,X2,X3,EREDMENY\n1,300,5,12.345678901234\n2,310,6,13.6\n3,320,7,0.1234567\n", 1,
               "Anna,3,2,0,2.,"},
        Handed{"ALastDigitChanged", "X1,X2,X3,EREDMENY\n1,300,5,12.345678901235\n", 1,
               ",1,0,0,1.,"},
        Handed{"CopiedFromAnother", "X1,X2,X3,EREDMENY\n4,330,8,21.987654321\n5,340,9,22.25\n", 0,
               "Béla,2,2,0,,"},
        Handed{"RoundedByASpreadsheet",
               "X1,X2,X3,EREDMENY\n1,300,5,12.35\n2,310,6,13.5\n3,320,7,0.12346\n", 0,
               "Anna,3,3,2,,"},
        Handed{"RoundedTheWrongWay", "X1,X2,X3,EREDMENY\n1,300,5,12.34\n", 1, ",1,0,0,1.,"},
        Handed{"Mixed",
               "X1,X2,X3,EREDMENY\n1,300,5,12.345678901234\n2,310,6,13.5\n4,330,8,21.987654321\n",
               0, "Anna,3,3,0,,Béla (1 eset)"},
        Handed{"AnotherPlace", "X1,X2,X3,EREDMENY\n1,301,5,12.345678901234\n", 1, ",1,0,0,1.,"}),
    [](const auto& info) { return info.param.what; });

TEST_F(ClassCheckTest, ReadsEveryFormatAndTheDataFilesOfAFolder) {
  const std::string csv = Hand("anna.csv", kAnna);
  std::filesystem::create_directory(temp_.File("beadott"));
  std::vector<std::string> files;
  for (const char* extension : {".sta", ".csv", ".xlsx", ".sav", ".dta"}) {
    files.push_back(temp_.File(std::string("beadott/anna") + extension));
    // The program's own converter writes the files, so a format that loses digits would show up as
    // rounded or missing cases.
    const CommandRun convert = RunCommand({"convert", csv, files.back()});
    ASSERT_EQ(convert.status, 0) << convert.err;
  }
  // Written by hand with tabs and a single case, hence the different row expected for .txt below.
  files.push_back(Hand("beadott/anna.txt", "X1\tX2\tX3\tEREDMENY\n1\t300\t5\t12.345678901234\n"));
  Hand("beadott/jegyzet.md", "nem adatfájl\n");
  // Only the folder is passed; the rows must still carry the path of each file within it.
  const CommandRun run = Check({temp_.File("beadott")});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& file : files) {
    EXPECT_EQ(RowOf(run, file), file.ends_with(".txt") ? "Anna,1,1,0,," : "Anna,3,3,0,,") << file;
  }
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("jegyzet")));
}

TEST_F(ClassCheckTest, ShowsAHungarianTableOnScreen) {
  const std::string file = Hand("anna.csv", kAnna);
  // Check would add --csv, so the command is run directly to get the screen table.
  const CommandRun run = RunCommand({"class", "check", temp_.File("osztaly"), file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Fájl"));
  EXPECT_THAT(run.out, HasSubstr("Nincs a naplóban"));
  EXPECT_THAT(run.out, HasSubstr("Anna"));
}

TEST_F(ClassCheckTest, AnUnreadableFileIsStatusTwoAndTheOthersAreStillShown) {
  const std::string good = Hand("anna.csv", kAnna);
  const std::string bad = Hand("rossz.csv", "X1,X2\n1,2\n");
  // The good file comes first and two bad ones follow: one lacks the EREDMENY column, the other
  // doesn't exist. Both must be named in the errors.
  const CommandRun run = Check({good, bad, temp_.File("nincs.csv")});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(RowOf(run, good), "Anna,3,3,0,,");
  EXPECT_THAT(run.err, HasSubstr("rossz.csv: nincs EREDMENY"));
  EXPECT_THAT(run.err, HasSubstr("nincs.csv"));
  // No files at all, then a class folder that doesn't exist.
  EXPECT_EQ(RunCommand({"class", "check", temp_.File("osztaly")}).status, 2);
  EXPECT_EQ(RunCommand({"class", "check", temp_.File("nincs-ilyen"), good}).status, 2);
}

}  // namespace
}  // namespace meresszim::testing
