// The help file's name and presence: the extension check, the missing-file warning, bare names
// resolved through the registered help files or the program's folder, and the lookup itself.

#include <cstdlib>

#include "tests/help/help_class_fixture.h"

namespace meresszim::testing {
namespace {

// One file name and whether it passes the check of its ending. The names are plain bytes read as
// UTF-8, so the cases can be written as literals.
struct ExtensionCase {
  const char* name;  // below the temporary folder; created unless empty
  bool passes;
  // Names the case in test output.
  friend void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.name));
  }
};

// Runs each name through a whole topic display, so the check is seen by its effect: either a call
// to the viewer or a warning.
class ExtensionCheckTest : public HelpClassTest,
                           public ::testing::WithParamInterface<ExtensionCase> {};

// The ending is compared without regard to case and without asking for a dot: "Guidechm" passes,
// while "Guide.chm " fails because its last three characters are "hm ".
TEST_P(ExtensionCheckTest, OnlyTheLastThreeCharactersCount) {
  QString name = QString::fromUtf8(GetParam().name);
  // The file is really created, so a refusal must come from the name. Otherwise the warning about
  // a missing file could hide a wrong result.
  QString path = name.isEmpty() ? QString() : MakeFile(name);
  help_.SetCHMFile(path);
  help_.HHDisplayTopicURL();
  if (GetParam().passes) {
    EXPECT_TRUE(prompts_.messages().empty());
    ASSERT_EQ(viewer_.calls.size(), 1u);
  } else {
    ExpectOnlyBox(PromptIcon::Warning, path + QStringLiteral(" is not a valid HTML Help file."));
    EXPECT_TRUE(viewer_.calls.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionCheckTest,
    ::testing::Values(ExtensionCase{"Guide.chm", true}, ExtensionCase{"Guide.CHM", true},
                      ExtensionCase{"Guidechm", true}, ExtensionCase{"Guide.chm ", false},
                      ExtensionCase{"Guide.txt", false}, ExtensionCase{"", false}));

// The warning is the file name followed by a fixed text that starts with a blank, so an empty name
// leaves the blank in front.
TEST_F(HelpClassTest, EmptyHelpFileNameWarningBeginsWithBlank) {
  help_.HHDisplayTopicURL();
  ExpectOnlyBox(PromptIcon::Warning, QStringLiteral(" is not a valid HTML Help file."));
}

TEST_F(HelpClassTest, MissingFileIsReportedWithLineFeedAndNothingOpens) {
  QString path = temp_.filePath(QStringLiteral("docs/None.chm"));
  help_.SetCHMFile(path);
  help_.HHDisplayTopicURL();
  // The two sentences are parted by a single line feed, without a carriage return.
  ExpectOnlyBox(PromptIcon::Warning, QStringLiteral("The file ") + path +
                                         QStringLiteral(" does not exist.") + QChar(10) +
                                         QStringLiteral("Please make sure the correct path and "
                                                        "file name have been specified."));
  EXPECT_TRUE(viewer_.calls.empty());
}

// The owner passes only if the switch is on and the caller gave one: 33 with the switch off gives
// 0, 33 with it on gives 33, and no argument gives 0.
TEST_F(HelpClassTest, TopicGoesToViewerWithoutOwnerUnlessShownOnTop) {
  help_.SetCHMFile(MakeFile(QStringLiteral("docs/Guide.chm")));
  help_.SetHHTopicURL(QStringLiteral("Start.htm"));
  help_.HHDisplayTopicURL(33);
  help_.SetHHShowOnTop(true);
  help_.HHDisplayTopicURL(33);
  help_.HHDisplayTopicURL();
  ASSERT_EQ(viewer_.calls.size(), 3u);
  EXPECT_EQ(viewer_.calls[0].owner, 0);
  EXPECT_EQ(viewer_.calls[1].owner, 33);
  EXPECT_EQ(viewer_.calls[2].owner, 0);
  EXPECT_EQ(viewer_.calls[0].command, HH_DISPLAY_TOPIC);
  EXPECT_EQ(std::get<QString>(viewer_.calls[0].datum), QStringLiteral("Start.htm"));
  EXPECT_EQ(help_.HHWndHandle(), viewer_.answer);
}

// Blanks matter only in deciding whether a window type is there at all. Three blanks count as
// none, but " main " is joined as it stands, blanks included.
TEST_F(HelpClassTest, WindowTypeJoinsTheFileUnlessBlank) {
  QString path = MakeFile(QStringLiteral("docs/Guide.chm"));
  help_.SetCHMFile(path);
  for (const char* window : {"", "   ", "main", " main "}) {
    help_.SetHHWindow(QString::fromLatin1(window));
    help_.HHDisplayTopicURL();
  }
  ASSERT_EQ(viewer_.calls.size(), 4u);
  EXPECT_EQ(viewer_.calls[0].file, path);
  EXPECT_EQ(viewer_.calls[1].file, path);
  EXPECT_EQ(viewer_.calls[2].file, path + QStringLiteral(">main"));
  EXPECT_EQ(viewer_.calls[3].file, path + QStringLiteral("> main "));
}

// How the registered folder of Guide.chm is written: by this class (ending in "/"), or by
// hand, without a separator or with the other one.
class RegisteredFolderTest : public HelpClassTest,
                             public ::testing::WithParamInterface<const char*> {};

// The three spellings "docs/", "docs" and "docs" with a backslash all have to lead to
// docs/Guide.chm, so a separator is added or replaced where needed.
TEST_P(RegisteredFolderTest, BareNameOpensTheRegisteredFile) {
  QString file = MakeFile(QStringLiteral("docs/Guide.chm"));
  RegisterHelpFile(QStringLiteral("Guide.chm"),
                   temp_.filePath(QStringLiteral("docs")) + QString::fromLatin1(GetParam()));
  help_.SetCHMFile(QStringLiteral("Guide.chm"));
  help_.HHDisplayTopicURL();
  EXPECT_TRUE(prompts_.messages().empty());
  ASSERT_EQ(viewer_.calls.size(), 1u);
  EXPECT_EQ(viewer_.calls[0].file, file);
  // The full path takes the place of the bare name.
  EXPECT_EQ(help_.CHMFile(), file) << "the resolved path is kept";
  EXPECT_TRUE(help_.HHRegFileExists());
}

INSTANTIATE_TEST_SUITE_P(Separators, RegisteredFolderTest, ::testing::Values("/", "", "\\"));

// Nothing is registered here, so the search goes on to the program's folder, and a hit there
// raises no warning.
TEST_F(HelpClassTest, UnregisteredBareNameIsLookedForInTheProgramFolder) {
  MakeFile(QStringLiteral("program/Guide.chm"));
  help_.SetCHMFile(QStringLiteral("Guide.chm"));
  help_.HHDisplayTopicURL();
  EXPECT_TRUE(prompts_.messages().empty());
  ASSERT_EQ(viewer_.calls.size(), 1u);
  EXPECT_EQ(viewer_.calls[0].file, programFolder_ + QStringLiteral("/Guide.chm"));
}

TEST_F(HelpClassTest, BareNameFoundNowhereNamesTheProgramFolder) {
  help_.SetCHMFile(QStringLiteral("Guide.chm"));
  help_.HHDisplayTopicURL();
  ExpectOnlyBox(PromptIcon::Warning,
                MissingFileText(programFolder_ + QStringLiteral("/Guide.chm")));
  // The name is replaced even though the file was not found, so afterwards CHMFile gives the path
  // that the warning named.
  EXPECT_EQ(help_.CHMFile(), programFolder_ + QStringLiteral("/Guide.chm"));
  EXPECT_TRUE(viewer_.calls.empty());
}

TEST_F(HelpClassTest, CheckRegistryLooksUpTheBareNameOfAPath) {
  MakeFile(QStringLiteral("docs/Guide.chm"));
  QString folder = temp_.filePath(QStringLiteral("docs/"));
  // Registered in small letters and looked up with a capital, to show that value names are
  // compared without regard to case.
  RegisterHelpFile(QStringLiteral("guide.chm"), folder);
  // The folder /A/B need not exist: just the last part of the path is looked up, and the folder in
  // the result comes from the registration.
  help_.HHCheckRegistry(QStringLiteral("/A/B/Guide.chm"));
  EXPECT_EQ(help_.HHRegFileName(), QStringLiteral("Guide.chm")) << "as the caller spelled it";
  EXPECT_EQ(help_.HHRegFilePath(), folder);
  EXPECT_TRUE(help_.HHRegFileExists());
  EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(HelpClassTest, CheckRegistryOfUnregisteredFileClearsTheResults) {
  MakeFile(QStringLiteral("docs/Guide.chm"));
  RegisterHelpFile(QStringLiteral("Guide.chm"), temp_.filePath(QStringLiteral("docs/")));
  // Fills the results first, so that the second check has something to clear.
  help_.HHCheckRegistry(QStringLiteral("Guide.chm"));
  help_.HHCheckRegistry(QStringLiteral("Other.chm"));
  EXPECT_EQ(help_.HHRegFileName(), QString());
  EXPECT_EQ(help_.HHRegFilePath(), QString());
  EXPECT_FALSE(help_.HHRegFileExists());
}

// An empty argument is not a failed lookup. The results of the check before stay, whereas an
// unregistered name clears them.
TEST_F(HelpClassTest, CheckRegistryWithEmptyArgumentChangesNothing) {
  MakeFile(QStringLiteral("docs/Guide.chm"));
  QString folder = temp_.filePath(QStringLiteral("docs/"));
  RegisterHelpFile(QStringLiteral("Guide.chm"), folder);
  help_.HHCheckRegistry(QStringLiteral("Guide.chm"));
  help_.HHCheckRegistry(QString());
  EXPECT_EQ(help_.HHRegFileName(), QStringLiteral("Guide.chm"));
  EXPECT_EQ(help_.HHRegFilePath(), folder);
  EXPECT_TRUE(help_.HHRegFileExists());
  EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(HelpClassTest, RegisteredFileMissingOnDiskIsReportedAndKeptAsRegistered) {
  // This folder is never created, so the registration is found but the file is not. Name and
  // folder are kept for the caller, and HHRegFileExists tells the two cases apart.
  QString folder = temp_.filePath(QStringLiteral("gone/"));
  RegisterHelpFile(QStringLiteral("Guide.chm"), folder);
  help_.HHCheckRegistry(QStringLiteral("Guide.chm"));
  ExpectOnlyBox(PromptIcon::Warning, MissingFileText(folder + QStringLiteral("Guide.chm")));
  EXPECT_EQ(help_.HHRegFileName(), QStringLiteral("Guide.chm"));
  EXPECT_EQ(help_.HHRegFilePath(), folder);
  EXPECT_FALSE(help_.HHRegFileExists());
}

TEST_F(HelpClassTest, ExpandableFolderIsExpandedFromTheEnvironment) {
  MakeFile(QStringLiteral("docs/Guide.chm"));
  ASSERT_EQ(
      setenv("MERESSZIM_TEST_DOCS", temp_.filePath(QStringLiteral("docs")).toUtf8().constData(), 1),
      0);
  // The value type marks the text as one with variables in it, to be replaced when it is read.
  RegisterHelpFile(QStringLiteral("Guide.chm"), QStringLiteral("%MERESSZIM_TEST_DOCS%/"),
                   RegistryValueType::ExpandString);
  help_.HHCheckRegistry(QStringLiteral("Guide.chm"));
  // The environment belongs to the whole process, so the variable is removed before the checks,
  // which could otherwise leave it for other tests. The folder still reads back in full, as it was
  // expanded during the check.
  unsetenv("MERESSZIM_TEST_DOCS");
  EXPECT_EQ(help_.HHRegFilePath(), temp_.filePath(QStringLiteral("docs/")));
  EXPECT_TRUE(help_.HHRegFileExists());
}

// The value has the right name and a good folder both times, but once it lies in the wrong hive
// and once under the wrong key. Hive and key must both fit for a file to count as registered.
TEST_F(HelpClassTest, ValuesOfOtherHivesAndKeysAreNotRegisteredFiles) {
  MakeFile(QStringLiteral("docs/Guide.chm"));
  QString folder = temp_.filePath(QStringLiteral("docs/"));
  StoreValue(Hive::CurrentUser, QString::fromLatin1(kRegisteredHelpFilesKey),
             {QStringLiteral("Guide.chm"), RegistryValueType::String, folder});
  StoreValue(Hive::LocalMachine, QStringLiteral("Software\\Other"),
             {QStringLiteral("Guide.chm"), RegistryValueType::String, folder});
  help_.HHCheckRegistry(QStringLiteral("Guide.chm"));
  EXPECT_EQ(help_.HHRegFileName(), QString());
}

// Reading the handle has a side effect: while it is zero, each read puts up a warning and still
// returns 0. Code that just wants to test for an open window gets the box as well.
TEST_F(HelpClassTest, WindowHandleReadWhileZeroWarns) {
  EXPECT_EQ(help_.HHWndHandle(), 0);
  ExpectOnlyBox(PromptIcon::Warning, QStringLiteral("No HTML Help window handle to retrieve."));
}

TEST_F(HelpClassTest, SetHelpFileNamesTheLibraryFiles) {
  // 1 gives a full path in the program's folder and 2 a bare text file name. Numbers just outside
  // that range, on both sides, give an empty string.
  const std::vector<std::pair<std::int16_t, QString>> cases = {
      {1, programFolder_ + QStringLiteral("/Library.chm")},
      {2, QStringLiteral("Library.txt")},
      {0, QString()},
      {3, QString()},
      {-1, QString()},
  };
  for (const auto& [selection, expected] : cases) {
    EXPECT_EQ(help_.HHSetHelpFile(selection), expected) << selection;
  }
  // The method returns a name and does not set it, so the caller has to pass the result to
  // SetCHMFile.
  EXPECT_EQ(help_.CHMFile(), QString());
}

}  // namespace
}  // namespace meresszim::testing
