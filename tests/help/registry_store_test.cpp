// The key-value store behind the help class's registry lookups.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <string_view>

#include "help/registry_store.h"

namespace meresszim {
namespace {

// The tests write keys and values through a RegistryStore in a fresh temporary folder and check
// them both through its methods and in the raw bytes of the hive file. A key has to be created
// before it can take values, so most begin with CreateKey. Some put a hand-written or
// write-protected hive in place first, to show what is read from it and that a refused change
// leaves its bytes alone. The last two tests need no store and work on environment variables.
const QString kKey = QStringLiteral("Software\\Microsoft\\Windows\\HTML Help");

class RegistryStoreTest : public ::testing::Test {
 protected:
  RegistryValue Value(const char* name, const char* data,
                      RegistryValueType type = RegistryValueType::String) {
    return {QString::fromUtf8(name), type, QString::fromUtf8(data)};
  }
  // A file that cannot be opened gives empty bytes, the same as an empty file.
  QByteArray HiveBytes() {
    QFile file(store_.HiveFile(Hive::LocalMachine));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir temp_;
  // Uses temp_ in its initialiser, so it must stay declared after it.
  RegistryStore store_{temp_.filePath(QStringLiteral("store"))};
};

TEST_F(RegistryStoreTest, ValuesPersistInOrderWithTheirKind) {
  ASSERT_TRUE(store_.CreateKey(Hive::LocalMachine, kKey));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("b.chm", "/b/")));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey,
                              Value("a.chm", "%HOME%/a/", RegistryValueType::ExpandString)));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("", "default")));
  // A new store over the same folder can know the values only from the disk. The key in capitals
  // shows that keys are found regardless of case.
  std::optional<std::vector<RegistryValue>> values =
      RegistryStore(store_.folder()).Values(Hive::LocalMachine, kKey.toUpper());
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 3u);
  EXPECT_EQ((*values)[0].name, QStringLiteral("b.chm"));
  EXPECT_EQ((*values)[1].type, RegistryValueType::ExpandString);
  EXPECT_EQ((*values)[1].data, QStringLiteral("%HOME%/a/")) << "stored unexpanded";
  EXPECT_EQ((*values)[2].name, QString());
  EXPECT_FALSE(store_.Values(Hive::CurrentUser, kKey).has_value()) << "hives are apart";
}

TEST_F(RegistryStoreTest, ValueOfTheSameNameIsReplacedInPlace) {
  ASSERT_TRUE(store_.CreateKey(Hive::LocalMachine, kKey));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("Guide.chm", "/old/")));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("other.chm", "/o/")));
  // Differs from the first name only by case, so it takes over that entry: two values remain and
  // the new data stands at the front.
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("GUIDE.CHM", "/new/")));
  std::vector<RegistryValue> values = *store_.Values(Hive::LocalMachine, kKey);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].data, QStringLiteral("/new/"));
}

TEST_F(RegistryStoreTest, DeleteRemovesOneValueIgnoringCase) {
  ASSERT_TRUE(store_.CreateKey(Hive::LocalMachine, kKey));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("Guide.chm", "/g/")));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("Other.chm", "/o/")));
  EXPECT_TRUE(store_.DeleteValue(Hive::LocalMachine, kKey, QStringLiteral("guide.chm")));
  // The same call a second time finds nothing and returns false, as does a key that does not
  // exist.
  EXPECT_FALSE(store_.DeleteValue(Hive::LocalMachine, kKey, QStringLiteral("guide.chm")));
  EXPECT_FALSE(
      store_.DeleteValue(Hive::LocalMachine, QStringLiteral("No\\Key"), QStringLiteral("x")));
  ASSERT_EQ(store_.Values(Hive::LocalMachine, kKey)->size(), 1u);
}

TEST_F(RegistryStoreTest, ValueNeedsAnExistingKey) {
  // Setting a value does not create its key, and opening does not either.
  EXPECT_FALSE(store_.SetValue(Hive::LocalMachine, kKey, Value("Guide.chm", "/g/")));
  EXPECT_FALSE(store_.OpenForWriting(Hive::LocalMachine, kKey));
  ASSERT_TRUE(store_.CreateKey(Hive::LocalMachine, kKey));
  EXPECT_TRUE(store_.OpenForWriting(Hive::LocalMachine, kKey));
  // An existing key without values gives an empty list, while a missing key gives no list at all.
  EXPECT_TRUE(store_.Values(Hive::LocalMachine, kKey)->empty());
}

// A hive that is damaged, or too large to be one of ours, reads as nothing and is never written.
class UnreadableHiveTest : public RegistryStoreTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableHiveTest, ReadsEmptyAndIsNeverOverwritten) {
  // The store has not written yet, so its folder has to be made before the test can place a file
  // in it.
  QDir().mkpath(store_.folder());
  QFile file(store_.HiveFile(Hive::LocalMachine));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const bool oversized = std::string_view(GetParam()) == "Oversized";
  if (oversized) {
    // A valid hive padded with blanks past the limit: only its size is wrong.
    file.write("{\"keys\": []}");
    // JSON allows blanks after the closing brace, so the content stays valid while the file is 12
    // bytes longer than kMaxHiveBytes.
    file.write(QByteArray(kMaxHiveBytes, ' '));
  } else {
    // The text breaks off inside the first key, so it does not parse.
    file.write("{\"keys\": [{\"path\": 7");
  }
  // Closing flushes the bytes to disk, without which the copy taken next could miss some.
  file.close();
  QByteArray before = HiveBytes();
  EXPECT_FALSE(store_.Values(Hive::LocalMachine, kKey).has_value());
  // Creating a key would mean writing the hive anew and losing what it holds, so it has to fail.
  EXPECT_FALSE(store_.CreateKey(Hive::LocalMachine, kKey));
  EXPECT_EQ(HiveBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Hives, UnreadableHiveTest, ::testing::Values("Damaged", "Oversized"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(RegistryStoreTest, ValuesOfOtherKindsArePassedOverAndKept) {
  QDir().mkpath(store_.folder());
  QFile file(store_.HiveFile(Hive::LocalMachine));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // In a raw string both backslashes of a pair reach the file, and JSON reads each pair as one, so
  // the path equals kKey.
  file.write(R"({"keys": [{"path": "Software\\Microsoft\\Windows\\HTML Help", "values": [
      {"name": "count", "type": "REG_DWORD", "data": 7},
      {"name": "a.chm", "type": "REG_SZ", "data": "/a/"},
      {"name": "blob", "type": "REG_BINARY", "data": [1, 2]}]}]})");
  file.close();
  std::optional<std::vector<RegistryValue>> values = store_.Values(Hive::LocalMachine, kKey);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 1u);
  EXPECT_EQ((*values)[0].name, QStringLiteral("a.chm"));

  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("b.chm", "/b/")));
  // The new name matches the binary value "blob" regardless of case and replaces it, although
  // Values never lists that one.
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("BLOB", "text now")));
  const QByteArray written = HiveBytes();
  EXPECT_TRUE(written.contains("REG_DWORD")) << written.constData();
  EXPECT_FALSE(written.contains("REG_BINARY")) << "a name stands for one value";
  // The three are a.chm, b.chm and BLOB. The number value is still in the file but is not listed.
  EXPECT_EQ(store_.Values(Hive::LocalMachine, kKey)->size(), 3u);
  // Deleting works on a value that Values passes over, again regardless of case.
  EXPECT_TRUE(store_.DeleteValue(Hive::LocalMachine, kKey, QStringLiteral("Count")));
  EXPECT_FALSE(HiveBytes().contains("REG_DWORD"));
}

TEST_F(RegistryStoreTest, WriteProtectedHiveIsReadOnlyForEveryone) {
  ASSERT_TRUE(store_.CreateKey(Hive::LocalMachine, kKey));
  ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("Guide.chm", "/g/")));
  QByteArray before = HiveBytes();
  // The key and its value are written first, since no change gets through afterwards.
  ASSERT_EQ(chmod(store_.HiveFile(Hive::LocalMachine).toUtf8().constData(), 0444), 0);
  EXPECT_FALSE(store_.OpenForWriting(Hive::LocalMachine, kKey));
  EXPECT_FALSE(store_.CreateKey(Hive::LocalMachine, QStringLiteral("Software\\New")));
  EXPECT_FALSE(store_.SetValue(Hive::LocalMachine, kKey, Value("x.chm", "/x/")));
  EXPECT_FALSE(store_.DeleteValue(Hive::LocalMachine, kKey, QStringLiteral("Guide.chm")));
  // The four refused calls must leave the file the same byte for byte, not just readable.
  EXPECT_EQ(HiveBytes(), before);
  EXPECT_EQ(store_.Values(Hive::LocalMachine, kKey)->size(), 1u) << "still readable";
}

TEST_F(RegistryStoreTest, WritingLeavesOnlyTheHiveBehind) {
  ASSERT_TRUE(store_.CreateKey(Hive::LocalMachine, kKey));
  // Repeated writes to the same value would leave extra files in the folder if a write did not
  // tidy up after itself.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(store_.SetValue(Hive::LocalMachine, kKey, Value("Guide.chm", "/g/")));
  }
  QStringList files = QDir(store_.folder()).entryList(QDir::Files);
  EXPECT_EQ(files, QStringList{QStringLiteral("HKLM.json")});
}

TEST(RegistryStoreFolder, EnvironmentVariableMovesTheStore) {
  ASSERT_EQ(setenv("MERESSZIM_REGISTRY_DIR", "/tmp/meresszim-moved-store", 1), 0);
  EXPECT_EQ(RegistryStore::DefaultFolder(), QStringLiteral("/tmp/meresszim-moved-store"));
  unsetenv("MERESSZIM_REGISTRY_DIR");
  // Only the end of the path is checked, because its beginning depends on the user's environment.
  EXPECT_TRUE(RegistryStore::DefaultFolder().endsWith(QStringLiteral("/meresszim/registry")));
}

TEST(ExpandEnvironmentStrings, ReplacesKnownReferencesOnly) {
  ASSERT_EQ(setenv("MERESSZIM_A", "alfa", 1), 0);
  // Makes sure that the name is unknown, even if the surrounding environment happens to define it.
  unsetenv("MERESSZIM_NONE");
  // In the fourth case %MERESSZIM_NONE% is unknown, so its text stays, but its closing percent
  // sign may still open the next reference: "%MERESSZIM_NONE" is kept and %MERESSZIM_A% becomes
  // "alfa". A single percent sign and an empty pair stay as they are.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"%MERESSZIM_A%/help", "alfa/help"},
      {"x%MERESSZIM_A%y%MERESSZIM_A%", "xalfayalfa"},
      {"%MERESSZIM_NONE%/help", "%MERESSZIM_NONE%/help"},
      {"%MERESSZIM_NONE%MERESSZIM_A%", "%MERESSZIM_NONEalfa"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"", ""},
  };
  for (const auto& [text, expanded] : cases) {
    EXPECT_EQ(ExpandEnvironmentStrings(QString::fromUtf8(text)), QString::fromUtf8(expanded))
        << text;
  }
  unsetenv("MERESSZIM_A");
}

}  // namespace
}  // namespace meresszim
