// No command writes over one of its own inputs, whatever name reaches it: the same name, another
// spelling of it, or a link; nor does a class command write over one of the class folder's own
// files. The command refuses with status 2 and leaves every file as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "tests/app/command_run.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::TempFolder;

const std::string kDefinition = MERESSZIM_FIXTURES_DIR "/definition_sigma0.txt";
const std::string kDesign = "X1,X2,X3\n13,250,42\n120,350,50\n";

// The folder exists only while a test runs, so each case carries a function that fills it then,
// not ready-made arguments.
struct OwnInput {
  const char* label;
  // Makes the files in the folder and gives the command's arguments.
  std::function<Arguments(const TempFolder&)> arrange;
  friend void PrintTo(const OwnInput& c, std::ostream* os) { *os << c.label; }
};

std::string BuiltInDefinitionIn(const TempFolder& folder, const std::string& name) {
  const std::string path = folder.File(name);
  // A copy, so that a command which wrote over its base would spoil this file and not the fixture
  // that other tests read.
  testing::WriteBytes(path, testing::ReadBytes(kDefinition));
  return path;
}

std::string Design(const TempFolder& folder, const std::string& name) {
  const std::string path = folder.File(name);
  testing::WriteBytes(path, kDesign);
  return path;
}

// A second name for the file at `target`.
std::string Link(const TempFolder& folder, const std::string& target, const std::string& name) {
  const std::string path = folder.File(name);
  // A hard link is the same file under an equal second name. Nothing in the path tells of it, so
  // comparing paths, even with symbolic links resolved, finds no match.
  std::filesystem::create_hard_link(target, path);
  return path;
}

// A symbolic link at `name` to `target`, which may not exist yet.
std::string Symlink(const TempFolder& folder, const std::string& target, const std::string& name) {
  const std::string path = folder.File(name);
  // The target is not looked at here, which lets a link point to a journal before there is one.
  std::filesystem::create_symlink(target, path);
  return path;
}

// The class "9b" of two students, made by `class new`.
std::string Class(const TempFolder& folder) {
  const std::string roster = Design(folder, "nevsor.csv");
  testing::WriteBytes(roster, "nev\nAnna\nBéla\n");
  const std::string path = folder.File("9b");
  const testing::CommandRun made = testing::RunCommand(
      {"class", "new", path, "--roster", roster, "--definition", kDefinition, "--seed", "1"});
  // EXPECT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(made.status, 0) << made.err;
  return path;
}

// `class report --out` on the class, the report's name made from the class folder's by `out`.
std::function<Arguments(const TempFolder&)> ClassReportOut(
    std::string (*out)(const TempFolder&, const std::string& folder)) {
  // The class is made when the test calls this, and before out runs, so out can link to its files.
  // The function pointer is copied into the closure; as it is a plain pointer, the lambdas passed
  // for it cannot capture anything.
  return [out](const TempFolder& f) {
    const std::string folder = Class(f);
    return Arguments{"class", "report", folder, "--out", out(f, folder)};
  };
}

// Every file under the folder, the class folder's among them, by its path inside it.
std::map<std::string, std::string> FolderBytes(const TempFolder& folder) {
  std::map<std::string, std::string> bytes;
  // The iterator does not enter linked folders, so a class folder that also has a link is walked
  // once.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    // This follows links: one that leads to a journal not made yet is passed over, but a journal
    // created through it would show up as a new entry.
    if (!entry.is_regular_file()) continue;
    bytes[std::filesystem::relative(entry.path(), folder.path()).string()] =
        testing::ReadBytes(entry.path().string());
  }
  return bytes;
}

class OwnInputTest : public ::testing::TestWithParam<OwnInput> {};

TEST_P(OwnInputTest, IsRefusedAndNothingIsWritten) {
  TempFolder folder;
  const Arguments args = GetParam().arrange(folder);
  // Taken after arrange, so the files of the setup are the state to keep; comparing the two maps
  // finds files changed, added or gone.
  const auto before = FolderBytes(folder);
  const testing::CommandRun run = testing::RunCommand(args);
  EXPECT_EQ(run.status, kExitBadInput);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, ::testing::MatchesRegex("meresszim: A bemenet és a kimenet ugyanaz a "
                                               "fájl: [^\n]+\n"));
  EXPECT_EQ(FolderBytes(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OwnInputTest,
    ::testing::Values(
        OwnInput{"ConvertThroughALink",
                 [](const TempFolder& f) {
                   const std::string in = Design(f, "a.csv");
                   return Arguments{"convert", in, Link(f, in, "b.csv")};
                 }},
        OwnInput{"ConvertUnderAnotherSpelling",
                 [](const TempFolder& f) {
                   // The folder has to exist, since on POSIX sub/../a.csv is looked up step by
                   // step and would otherwise lead nowhere.
                   std::filesystem::create_directory(f.File("sub"));
                   return Arguments{"convert", Design(f, "a.csv"), f.File("sub/../a.csv")};
                 }},
        OwnInput{"VariantOverItsBase",
                 [](const TempFolder& f) {
                   const std::string base = BuiltInDefinitionIn(f, "base.def");
                   return Arguments{"variant", base, "--definition", base, "--seed", "1"};
                 }},
        OwnInput{"VariantThroughALink",
                 [](const TempFolder& f) {
                   const std::string base = BuiltInDefinitionIn(f, "base.def");
                   return Arguments{
                       "variant", Link(f, base, "v.def"), "--definition", base, "--seed", "1"};
                 }},
        OwnInput{"VariantCountOverItsBase",
                 [](const TempFolder& f) {
                   // The outputs get numbered names made from v.def, and with three of them
                   // v-02.def is one. Comparing the base with the name on the command line alone
                   // would miss it.
                   return Arguments{"variant",      f.File("v.def"),
                                    "--count",      "3",
                                    "--definition", BuiltInDefinitionIn(f, "v-02.def"),
                                    "--seed",       "1"};
                 }},
        OwnInput{"VariantCountTableOverItsBase",
                 [](const TempFolder& f) {
                   // Besides the variants --count gives a table, and here it is the table's name
                   // that falls on the base.
                   return Arguments{"variant",      f.File("v.def"),
                                    "--count",      "2",
                                    "--definition", BuiltInDefinitionIn(f, "v-kulcs.csv"),
                                    "--seed",       "1"};
                 }},
        OwnInput{"SurfaceOverItsDefinition",
                 [](const TempFolder& f) {
                   const std::string base = BuiltInDefinitionIn(f, "base.svg");
                   return Arguments{"surface", base, "--definition", base};
                 }},
        OwnInput{"SurfaceOverItsPoints",
                 [](const TempFolder& f) {
                   const std::string points = Design(f, "points.csv");
                   return Arguments{"surface", Link(f, points, "pic.png"), "--points", points};
                 }},
        OwnInput{"SeriesOverItsDefinition",
                 [](const TempFolder& f) {
                   // The design file is the output too, so a link to it as the definition makes it
                   // both. It holds points and no definition, so this refusal has to come before
                   // any complaint about its content.
                   const std::string design = Design(f, "design.csv");
                   return Arguments{"series", "--definition", Link(f, design, "d.def"), design};
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

// The class folder's files are the class commands' inputs wherever they write.
INSTANTIATE_TEST_SUITE_P(
    ClassCommands, OwnInputTest,
    ::testing::Values(
        OwnInput{"ClassReportOverTheHandout",
                 ClassReportOut([](const TempFolder&, const std::string& folder) {
                   return folder + "/kiosztas.csv";
                 })},
        OwnInput{"ClassReportOverTheDatabaseUnderAnotherSpelling",
                 ClassReportOut([](const TempFolder&, const std::string& folder) {
                   return folder + "/../9b/osztaly.sqlite";
                 })},
        OwnInput{"ClassReportThroughALinkToTheInstructorsCode",
                 ClassReportOut([](const TempFolder& f, const std::string& folder) {
                   return Symlink(f, folder + "/tanar-kod.txt", "jelentes.csv");
                 })},
        OwnInput{"ClassReportOverTheJournalNotMadeYet",
                 ClassReportOut([](const TempFolder&, const std::string& folder) {
                   // SQLite keeps its rollback journal beside the database under this name and by
                   // default removes it when a transaction ends. With no file there to compare,
                   // the name itself has to be recognised.
                   return folder + "/osztaly.sqlite-journal";
                 })},
        OwnInput{"ClassReportThroughALinkToTheJournalNotMadeYet",
                 ClassReportOut([](const TempFolder& f, const std::string& folder) {
                   // Neither the link's own name nor an existing target gives it away: the link
                   // has to be followed to a name that has no file yet.
                   return Symlink(f, folder + "/osztaly.sqlite-journal", "jelentes.csv");
                 })},
        OwnInput{"ClassReportOverTheLockThroughALinkedFolder",
                 ClassReportOut([](const TempFolder& f, const std::string& folder) {
                   // Only the folder part is a link, so the path to the lock does not mention 9b
                   // at all.
                   return Symlink(f, folder, "masik") + "/osztaly.lock";
                 })},
        OwnInput{"ClassPictureThroughALinkToTheHandout",
                 [](const TempFolder& f) {
                   const std::string folder = Class(f);
                   std::filesystem::create_directory(f.File("kepek"));
                   // Pictures are named after the student's number and name, so this link waits
                   // where the second student's picture would go. The command line gives only the
                   // folder, so the names made inside it have to be checked as well.
                   Symlink(f, folder + "/kiosztas.csv", "kepek/02-Béla.png");
                   return Arguments{"class", "report", folder, "--pictures", f.File("kepek")};
                 }},
        OwnInput{"ClassAddFromItsOwnHandout",
                 [](const TempFolder& f) {
                   // Here the class folder's file comes in as the roster, and the command line
                   // names no output.
                   const std::string folder = Class(f);
                   return Arguments{"class", "add", folder, "--roster", folder + "/kiosztas.csv"};
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace meresszim
