// `class new` and `class definition`: the folder, the codes and the variants; every refusal
// leaves nothing behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "classroom/access_code.h"
#include "tests/app/command_run.h"
#include "tests/classroom/class_fixture.h"

namespace meresszim::testing {
namespace {

using ::testing::HasSubstr;

// Creates classes in temporary folders and checks what the two commands print, which exit status
// they give and what they leave on disk. Tests that need a finished class get it from MakeClass,
// which also hands back the access codes; tests of a refused creation call RunCommand themselves,
// so that they can look at its status and error text. The parameterized test runs one body over
// several bad rosters. The last test needs no folder and works on the code generator and its hash
// directly.
int ModeOf(const std::string& path) {
  // Zeroed first, so a path that cannot be read gives mode 0, which matches neither 0600 nor 0700
  // and fails the caller's check.
  struct stat info {};
  stat(path.c_str(), &info);
  // The mask drops the file type: a regular file's 0100600 becomes 0600.
  return static_cast<int>(info.st_mode & 0777);
}

TEST(ClassNew, WritesTheCodesForTheOwnerOnlyAndOneVariantPerStudent) {
  TempFolder temp;
  // The third name holds the roster's own separator inside quotes, so it must come out as one
  // name, without the quotes.
  const ClassCodes codes =
      MakeClass(temp, "osztaly", "nev,jegy\nKiss Anna,5\nNagy Béla,4\n\"Tóth, Cili\",3\n", 10);
  ASSERT_EQ(codes.students.size(), 3u);
  std::set<std::string> distinct;
  for (const auto& [name, code] : codes.students) {
    EXPECT_EQ(code.size(), 22u) << name;
    EXPECT_EQ(
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    distinct.insert(code);
  }
  distinct.insert(codes.instructor);
  // Three students and the instructor make four; the set drops repeats, so a code given out twice
  // would leave fewer.
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_TRUE(codes.students.count("Tóth, Cili"));
  for (const char* file : {"kiosztas.csv", "tanar-kod.txt", "osztaly.sqlite"}) {
    EXPECT_EQ(ModeOf(temp.File(std::string("osztaly/") + file)), 0600) << file;
  }
  EXPECT_EQ(ModeOf(temp.File("osztaly")), 0700);
  // The database keeps no code in plain text.
  const std::string database = ReadBytes(temp.File("osztaly/osztaly.sqlite"));
  for (const auto& [name, code] : codes.students) EXPECT_EQ(database.find(code), std::string::npos);
  EXPECT_EQ(database.find(codes.instructor), std::string::npos);
  const CommandRun anna = RunCommand({"class", "definition", temp.File("osztaly"), "Kiss Anna"});
  const CommandRun bela = RunCommand({"class", "definition", temp.File("osztaly"), "Nagy Béla"});
  EXPECT_EQ(anna.status, 0) << anna.err;
  // The printed values follow the roster's order: 11 for its first student, 12 for its second.
  EXPECT_THAT(anna.out, HasSubstr("mag: 11\n"));
  EXPECT_THAT(bela.out, HasSubstr("mag: 12\n"));
  EXPECT_NE(anna.out, bela.out);
}

TEST(ClassNew, TheSameRosterDefinitionAndSeedGiveTheSameVariants) {
  TempFolder temp;
  const std::string roster = "nev\nAnna\nBéla\n";
  // Only the folder name differs between the two classes, so nothing taken from the path, the time
  // or chance may reach a student's definition.
  MakeClass(temp, "egyik", roster, std::nullopt);
  MakeClass(temp, "masik", roster, std::nullopt);
  for (const char* name : {"Anna", "Béla"}) {
    EXPECT_EQ(RunCommand({"class", "definition", temp.File("egyik"), name}).out,
              RunCommand({"class", "definition", temp.File("masik"), name}).out);
  }
}

TEST(ClassNew, NamesStudentsByTheFirstTextVariableWithoutANameVariable) {
  TempFolder temp;
  // `sorszam` comes first but holds numbers, so it is passed over; were it taken, the students
  // would be called 1 and 2.
  const ClassCodes codes = MakeClass(temp, "osztaly", "sorszam,diak\n1,Anna\n2,Béla\n", 3);
  EXPECT_EQ(codes.students.size(), 2u);
  EXPECT_TRUE(codes.students.count("Béla"));
}

// One roster that must be refused. `what` becomes part of the test's name, so it must be unique
// and made of letters and digits; `file` matters for its extension, and `message` need only occur
// somewhere in the error text.
struct ClassNewRefusal {
  const char* what;
  const char* file;
  const char* roster;
  const char* message;
};

class ClassNewRefuses : public ::testing::TestWithParam<ClassNewRefusal> {};

TEST_P(ClassNewRefuses, WithStatusTwoAndLeavesNothing) {
  TempFolder temp;
  const std::string roster = temp.File(GetParam().file);
  WriteBytes(roster, GetParam().roster);
  const CommandRun run =
      RunCommand({"class", "new", temp.File("osztaly"), "--roster", roster, "--seed", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  // A refusal speaks on the error stream alone, and the folder must not exist even half made.
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(temp.File("osztaly")));
}

// In BlankName the second row still has a grade, so it counts as a case and its missing name is an
// error.
INSTANTIATE_TEST_SUITE_P(
    Rosters, ClassNewRefuses,
    ::testing::Values(ClassNewRefusal{"NoNames", "nevsor.csv", "sorszam,jegy\n1,5\n2,4\n",
                                      "nincs nev"},
                      ClassNewRefusal{"NoStudents", "nevsor.csv", "nev\n", "nincs egy diák"},
                      ClassNewRefusal{"BlankName", "nevsor.csv", "nev,jegy\nAnna,5\n,4\n",
                                      "2. esetének nincs neve"},
                      ClassNewRefusal{"SameNameTwice", "nevsor.csv", "nev\nAnna\nBéla\nAnna\n",
                                      "kétszer szerepel: Anna"},
                      ClassNewRefusal{"NotADataFile", "nevsor.xlsx", "\x01\x02", "nem olvasható"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ClassNew, RefusesAnExistingFolderAndLeavesItAsItWas) {
  TempFolder temp;
  std::filesystem::create_directory(temp.File("osztaly"));
  WriteBytes(temp.File("osztaly/sajat.txt"), "az oktatóé");
  WriteBytes(temp.File("nevsor.csv"), "nev\nAnna\n");
  const CommandRun run =
      RunCommand({"class", "new", temp.File("osztaly"), "--roster", temp.File("nevsor.csv")});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("már létezik"));
  EXPECT_EQ(ReadBytes(temp.File("osztaly/sajat.txt")), "az oktatóé");
  // Exactly one entry shows that nothing was added beside the user's file, which the comparison of
  // its bytes alone would not show.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.File("osztaly")), {}), 1);
}

TEST(ClassDefinition, RefusesAStudentNotInTheClass) {
  TempFolder temp;
  MakeClass(temp, "osztaly", "nev\nAnna\n", std::nullopt);
  const CommandRun run = RunCommand({"class", "definition", temp.File("osztaly"), "Senki"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("Nincs ilyen nevű diák"));
}

TEST(AccessCode, HashesCompareEqualOnlyForTheSameCode) {
  const auto a = NewAccessCode();
  const auto b = NewAccessCode();
  ASSERT_TRUE(a && b);
  // Hashing the same code twice must give the same result, so the hash may not mix in anything new
  // at each call.
  EXPECT_EQ(HashOfCode(a.value()), HashOfCode(a.value()));
  EXPECT_NE(HashOfCode(a.value()), HashOfCode(b.value()));
}

}  // namespace
}  // namespace meresszim::testing
