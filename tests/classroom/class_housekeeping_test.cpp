// `class add` and `class code`: late students get the variants a longer roster would have given,
// new codes reach the handout, and every refusal changes nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/app/command_run.h"
#include "tests/classroom/class_fixture.h"

namespace meresszim::testing {
namespace {

using ::testing::HasSubstr;

// Expects the class in "osztaly" and overwrites kesok.csv, the roster of late students.
CommandRun AddLate(const TempFolder& temp, const std::string& rosterCsv) {
  WriteBytes(temp.File("kesok.csv"), rosterCsv);
  return RunCommand({"class", "add", temp.File("osztaly"), "--roster", temp.File("kesok.csv")});
}

// Everything a refused request must leave as it was.
std::string FolderBytes(const TempFolder& temp) {
  // Anna's definition is asked from the program, so she must be in the class; the two code files
  // are compared byte for byte.
  return ReadBytes(temp.File("osztaly/kiosztas.csv")) + "|" +
         ReadBytes(temp.File("osztaly/tanar-kod.txt")) + "|" +
         RunCommand({"class", "definition", temp.File("osztaly"), "Anna"}).out;
}

// Two classes are built with the same seed: one grows from two students to four, the other has all
// four from the start. Equal definitions name by name show that a variant doesn't depend on when
// the student was added.
TEST(ClassAdd, GivesLateStudentsTheVariantsOfTheLongerRosterAndKeepsTheOthers) {
  TempFolder temp;
  const ClassCodes before = MakeClass(temp, "osztaly", "nev\nAnna\nBéla\n", 5);
  const std::string anna = RunCommand({"class", "definition", temp.File("osztaly"), "Anna"}).out;
  const CommandRun add = AddLate(temp, "nev\nCili\n\"Dénes, Ede\"\n");
  ASSERT_EQ(add.status, 0) << add.err;
  MakeClass(temp, "egyben", "nev\nAnna\nBéla\nCili\n\"Dénes, Ede\"\n", 5);
  for (const char* name : {"Anna", "Béla", "Cili", "Dénes, Ede"}) {
    EXPECT_EQ(RunCommand({"class", "definition", temp.File("osztaly"), name}).out,
              RunCommand({"class", "definition", temp.File("egyben"), name}).out)
        << name;
  }
  // Also compared with her definition from before the addition, so a change that hit both classes
  // alike would still be noticed.
  EXPECT_EQ(RunCommand({"class", "definition", temp.File("osztaly"), "Anna"}).out, anna);
  const ClassCodes after = ReadCodes(temp.File("osztaly"));
  ASSERT_EQ(after.students.size(), 4u);
  EXPECT_EQ(after.students.at("Anna"), before.students.at("Anna"));
  // A quoted name with a comma must come through the rewritten handout with its code whole.
  EXPECT_EQ(after.students.at("Dénes, Ede").size(), 22u);
  EXPECT_NE(after.students.at("Cili"), after.students.at("Dénes, Ede"));
  EXPECT_EQ(after.instructor, before.instructor);
  // Zeroed, so if stat fails the mode is 0 and the check below fails too.
  struct stat info {};
  stat(temp.File("osztaly/kiosztas.csv").c_str(), &info);
  // The mask drops the file type bits; what remains must be read and write for the owner alone, as
  // the handout holds the codes.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Two renewals in a row, each compared with the state just before it: first the student's code
// changes and the instructor's stays, then the other way round.
TEST(ClassCode, GivesTheNamedStudentOrTheInstructorANewCodeAndNobodyElse) {
  TempFolder temp;
  const ClassCodes before = MakeClass(temp, "osztaly", "nev\nAnna\n\"Tóth, Cili\"\n", 5);
  ASSERT_EQ(RunCommand({"class", "code", temp.File("osztaly"), "Tóth, Cili"}).status, 0);
  const ClassCodes renewed = ReadCodes(temp.File("osztaly"));
  EXPECT_EQ(renewed.students.at("Anna"), before.students.at("Anna"));
  EXPECT_NE(renewed.students.at("Tóth, Cili"), before.students.at("Tóth, Cili"));
  EXPECT_EQ(renewed.students.at("Tóth, Cili").size(), 22u);
  EXPECT_EQ(renewed.instructor, before.instructor);
  const CommandRun instructor = RunCommand({"class", "code", temp.File("osztaly"), "--instructor"});
  ASSERT_EQ(instructor.status, 0) << instructor.err;
  EXPECT_THAT(instructor.out, HasSubstr("tanar-kod.txt"));
  const ClassCodes after = ReadCodes(temp.File("osztaly"));
  EXPECT_NE(after.instructor, before.instructor);
  EXPECT_EQ(after.instructor.size(), 22u);
  // Compares the whole map, so the new code of Tóth, Cili must also survive the instructor's
  // renewal.
  EXPECT_EQ(after.students, renewed.students);
}

// The first of `args` is the subcommand, and the word ROSTER stands for the path of the roster
// file, which isn't known until the test has its folder.
struct HousekeepingRefusal {
  const char* what;
  Arguments args;  // after the class folder
  const char* roster;
  const char* message;
};

class ClassHousekeepingRefuses : public ::testing::TestWithParam<HousekeepingRefusal> {};

TEST_P(ClassHousekeepingRefuses, WithStatusTwoAndChangesNothing) {
  TempFolder temp;
  MakeClass(temp, "osztaly", "nev\nAnna\nBéla\n", 5);
  WriteBytes(temp.File("kesok.csv"), GetParam().roster);
  // Taken after the roster is written and before the refused command, so the two readings differ
  // only by what that command did.
  const std::string before = FolderBytes(temp);
  // The class folder goes between the subcommand and its other arguments: {"code", "Senki"} runs
  // as `class code <folder> Senki`.
  Arguments args = {"class", GetParam().args.front(), temp.File("osztaly")};
  for (std::size_t i = 1; i < GetParam().args.size(); ++i) {
    args.push_back(GetParam().args[i] == "ROSTER" ? temp.File("kesok.csv") : GetParam().args[i]);
  }
  const CommandRun run = RunCommand(args);
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  EXPECT_EQ(FolderBytes(temp), before);
  // In the rosters that are refused for a name, Cili stands first and is new, so a command that
  // added students one by one before finding the fault would leave her behind.
  EXPECT_EQ(RunCommand({"class", "definition", temp.File("osztaly"), "Cili"}).status, 2);
}

// The messages are matched as parts of the error output; where a student's name is at fault, the
// name is in the expected text. The `code` cases get an empty roster file that they don't use.
INSTANTIATE_TEST_SUITE_P(
    Requests, ClassHousekeepingRefuses,
    ::testing::Values(
        HousekeepingRefusal{"AddAStudentThere",
                            {"add", "--roster", "ROSTER"},
                            "nev\nCili\nBéla\n",
                            "Már van ilyen nevű diák az osztályban: Béla"},
        HousekeepingRefusal{"AddANameTwice",
                            {"add", "--roster", "ROSTER"},
                            "nev\nCili\nCili\n",
                            "kétszer szerepel: Cili"},
        HousekeepingRefusal{"AddNobody", {"add", "--roster", "ROSTER"}, "nev\n", "nincs egy diák"},
        HousekeepingRefusal{
            "CodeOfAnUnknownStudent", {"code", "Senki"}, "", "Nincs ilyen nevű diák"},
        HousekeepingRefusal{"CodeOfNobody", {"code"}, "", "diák nevét vagy az --instructor"}),
    [](const auto& info) { return std::string(info.param.what); });

// The roster is a good one, so the refusal can only come from the folder, which is never created.
TEST(ClassHousekeeping, RefusesAFolderThatIsNoClass) {
  TempFolder temp;
  WriteBytes(temp.File("kesok.csv"), "nev\nCili\n");
  const CommandRun add =
      RunCommand({"class", "add", temp.File("nincs"), "--roster", temp.File("kesok.csv")});
  EXPECT_EQ(add.status, 2);
  EXPECT_THAT(add.err, HasSubstr("nem használható"));
  EXPECT_EQ(RunCommand({"class", "code", temp.File("nincs"), "--instructor"}).status, 2);
}

}  // namespace
}  // namespace meresszim::testing
