// HHRegister and HHUnRegister: the registered help files in the machine hive of the store.

#include <sys/stat.h>

#include "tests/help/help_class_fixture.h"

namespace meresszim::testing {
namespace {

// The tests make a Guide.chm in a temporary docs folder, call HHRegister or HHUnRegister on the
// fixture's help object, and then read back the boxes caught by prompts_ and the values of the
// machine hive. Refused writes are brought about by taking write permission from the hive file or
// from the store's folder. UnRegisterTest runs the removal on the same setup, once by full path
// and once by bare name.
class RegisterTest : public HelpClassTest {
 protected:
  void SetUp() override {
    file_ = MakeFile(QStringLiteral("docs/Guide.chm"));
    // The trailing slash belongs to the expected value: the registered data is compared with this
    // text exactly.
    folder_ = temp_.filePath(QStringLiteral("docs/"));
  }
  // Compares with case, so a value named GUIDE.CHM does not count as Guide.chm. A key that cannot
  // be read gives false, just like a key without the name.
  bool Registered(const QString& name) {
    std::optional<std::vector<RegistryValue>> values = RegisteredHelpFiles();
    return values && std::any_of(values->begin(), values->end(),
                                 [&](const RegistryValue& value) { return value.name == name; });
  }
  QString file_;
  QString folder_;
};

TEST_F(RegisterTest, WritesTheFolderWithItsSeparatorUnderTheBareName) {
  help_.HHRegister(file_);
  EXPECT_TRUE(prompts_.messages().empty());
  std::optional<std::vector<RegistryValue>> values = RegisteredHelpFiles();
  ASSERT_TRUE(values.has_value());
  // Stops here on an empty list, because front() below needs at least one element.
  ASSERT_EQ(values->size(), 1u);
  EXPECT_EQ(values->front().name, QStringLiteral("Guide.chm"));
  EXPECT_EQ(values->front().data, folder_);
  EXPECT_EQ(values->front().type, RegistryValueType::String);
}

TEST_F(RegisterTest, RegisteredFileOpensByItsBareNameAfterwards) {
  help_.HHRegister(file_);
  // A second help object over the same store folder shows that the registration lives in the store
  // and not just in help_. It shares viewer_, so its call is recorded there.
  HTMLHelp later(prompts_,
                 HelpPlatform{&viewer_, RegistryStore(store_.folder()), programFolder_, {}});
  later.SetCHMFile(QStringLiteral("Guide.chm"));
  later.HHDisplayTopicURL();
  ASSERT_EQ(viewer_.calls.size(), 1u);
  EXPECT_EQ(viewer_.calls[0].file, file_);
}

TEST_F(RegisterTest, AlreadyRegisteredFileIsReportedAndNotWritten) {
  // The value is stored in capitals while file_ ends in Guide.chm, so the box appears only if
  // names match regardless of case. The old spelling must still be there at the end.
  RegisterHelpFile(QStringLiteral("GUIDE.CHM"), folder_);
  help_.HHRegister(file_);
  ExpectOnlyBox(PromptIcon::Information,
                QStringLiteral("The file ") + file_ +
                    QStringLiteral(" is already registered.  HHRegister will not be run as no "
                                   "action need be taken."));
  ASSERT_EQ(RegisteredHelpFiles()->size(), 1u);
  EXPECT_EQ(RegisteredHelpFiles()->front().name, QStringLiteral("GUIDE.CHM"));
}

TEST_F(RegisterTest, BareNameInTheProgramFolderNeedsAPath) {
  // The file has to exist here: without it the missing-file box of the next test comes instead of
  // the one about the path.
  MakeFile(QStringLiteral("program/Guide.chm"));
  help_.HHRegister(QStringLiteral("Guide.chm"));
  ExpectOnlyBox(PromptIcon::Warning,
                QStringLiteral("Cannot register Guide.chm without having a supplied path.\""));
  // No value at all means that not even the key was made, which is stricter than an empty list.
  EXPECT_FALSE(RegisteredHelpFiles().has_value());
}

TEST_F(RegisterTest, BareNameNotInTheProgramFolderIsMissing) {
  help_.HHRegister(QStringLiteral("Guide.chm"));
  ExpectOnlyBox(PromptIcon::Warning,
                MissingFileText(programFolder_ + QStringLiteral("/Guide.chm")));
  EXPECT_FALSE(RegisteredHelpFiles().has_value());
}

TEST_F(RegisterTest, MissingFileIsNotRegistered) {
  QString missing = temp_.filePath(QStringLiteral("docs/None.chm"));
  help_.HHRegister(missing);
  ExpectOnlyBox(PromptIcon::Warning, MissingFileText(missing));
  EXPECT_FALSE(Registered(QStringLiteral("None.chm")));
}

TEST_F(RegisterTest, EmptyNameIsIgnoredAndWrongExtensionWarned) {
  // Both calls with an empty name run before the check, so the single box expected further down
  // can come only from the wrong extension.
  help_.HHRegister(QString());
  help_.HHUnRegister(QString());
  EXPECT_TRUE(prompts_.messages().empty());
  help_.HHRegister(temp_.filePath(QStringLiteral("docs/Guide.htm")));
  ExpectOnlyBox(PromptIcon::Warning, temp_.filePath(QStringLiteral("docs/Guide.htm")) +
                                         QStringLiteral(" is not a valid HTML Help file."));
  EXPECT_FALSE(RegisteredHelpFiles().has_value());
}

// The machine hive's file carries no write permission: refused to every user, the superuser
// included.
TEST_F(RegisterTest, UserWithoutTheRightGetsTheRegisterError) {
  // Registering another file first creates the hive file, which must exist before its mode can be
  // changed.
  RegisterHelpFile(QStringLiteral("Other.chm"), QStringLiteral("/other/"));
  QString hive = store_.HiveFile(Hive::LocalMachine);
  ASSERT_EQ(chmod(hive.toUtf8().constData(), 0444), 0);
  help_.HHRegister(file_);
  ExpectOnlyBox(PromptIcon::Warning, QStringLiteral("HTML Help Class: HHRegister Error"));
  EXPECT_FALSE(Registered(QStringLiteral("Guide.chm")));
}

TEST_F(RegisterTest, WriteProtectedStoreFolderGetsTheRegisterError) {
  QString folder = store_.folder();
  QDir().mkpath(folder);
  // No hive file exists yet, so the refusal must come from creating one in a folder without write
  // permission.
  ASSERT_EQ(chmod(folder.toUtf8().constData(), 0555), 0);
  help_.HHRegister(file_);
  // Write permission comes back right after the call, since an ordinary user's cleanup could not
  // delete anything left inside a folder of mode 0555.
  chmod(folder.toUtf8().constData(), 0755);
  ExpectOnlyBox(PromptIcon::Warning, QStringLiteral("HTML Help Class: HHRegister Error"));
  EXPECT_FALSE(QFile::exists(store_.HiveFile(Hive::LocalMachine)));
}

class UnRegisterTest : public RegisterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnRegisterTest, RemovesTheValueByPathOrBareName) {
  help_.HHRegister(file_);
  // A second value has to survive, so removing the whole key instead of one value would fail.
  RegisterHelpFile(QStringLiteral("Other.chm"), QStringLiteral("/other/"));
  bool byPath = GetParam();
  help_.HHUnRegister(byPath ? file_ : QStringLiteral("Guide.chm"));
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_FALSE(Registered(QStringLiteral("Guide.chm")));
  EXPECT_TRUE(Registered(QStringLiteral("Other.chm")));
  // A successful removal also clears what the object reports about the file, unlike the refused
  // removal tested below.
  EXPECT_EQ(help_.HHRegFileName(), QString());
  EXPECT_EQ(help_.HHRegFilePath(), QString());
  EXPECT_FALSE(help_.HHRegFileExists());
}

// Bool() gives false and true: one run with the bare name, one with the full path.
INSTANTIATE_TEST_SUITE_P(Names, UnRegisterTest, ::testing::Bool());

TEST_F(RegisterTest, UnRegisterOfUnregisteredFileIsReported) {
  // With this value the key exists, so the box is due to the missing name and not to a missing
  // key.
  RegisterHelpFile(QStringLiteral("Other.chm"), QStringLiteral("/other/"));
  help_.HHUnRegister(file_);
  ExpectOnlyBox(PromptIcon::Information,
                QStringLiteral("The file ") + file_ +
                    QStringLiteral(" is not registered.  HHUnRegister will not be run as no "
                                   "action need be taken."));
  EXPECT_TRUE(Registered(QStringLiteral("Other.chm")));
}

TEST_F(RegisterTest, UnRegisterWithoutTheRightChangesNothingSilently) {
  help_.HHRegister(file_);
  ASSERT_EQ(chmod(store_.HiveFile(Hive::LocalMachine).toUtf8().constData(), 0444), 0);
  help_.HHUnRegister(file_);
  // A refused removal shows no box, while a refused registration does. The object goes on
  // describing the file as registered.
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_TRUE(Registered(QStringLiteral("Guide.chm")));
  EXPECT_EQ(help_.HHRegFileName(), QStringLiteral("Guide.chm"));
  EXPECT_TRUE(help_.HHRegFileExists());
}

}  // namespace
}  // namespace meresszim::testing
