// The version checks: version texts from the fixed version record of the registered viewer
// library and browser component, their release names and the minimum-version check.

#include <sys/stat.h>
#include <QDataStream>

#include "help/version_info.h"
#include "tests/help/help_class_fixture.h"

namespace meresszim::testing {
namespace {

// The tests make small component files with a chosen version, register them, and let the help
// object read them back. A Version is packed into bytes by ProgramFileWith, InstallComponent
// writes them to a file and points the class key at it, and HHVersion or IEVersion turns the
// record into text. The release names and HHVerifyMinConfig then work on that text. The help
// object keeps state between calls, so within a test the order of installing, checking and asking
// for names matters.
const QString kViewerClass =
    QStringLiteral("CLSID\\{4662DAB0-D393-11D0-9A56-00C04FB68B66}\\InprocServer32");
const QString kBrowserClass =
    QStringLiteral("CLSID\\{0A89A860-D7B1-11CE-8350-444553540000}\\InProcServer32");
const QString kTypeLibrary =
    QStringLiteral("SOFTWARE\\Classes\\TypeLib\\{ADB880A2-D8FF-11CF-9377-00AA003B7A11}");

// Each part has 16 bits, because the record packs two parts into one 32-bit word.
struct Version {
  std::uint16_t major, minor, build, revision;
  // Names the case in test output.
  friend void PrintTo(const Version& c, std::ostream* os) {
    *os << c.major << '.' << c.minor << '.' << c.build << '.' << c.revision;
  }
};

// A small program file: some bytes before and after a fixed version record.
QByteArray ProgramFileWith(Version version) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // QDataStream writes big-endian by default, which would store the signature and the version
  // words with their bytes reversed.
  out.setByteOrder(QDataStream::LittleEndian);
  // The length is given because the text holds a NUL in the middle; measured as a C string it
  // would end after three bytes.
  out.writeRawData("MZ\x90\0junk", 8);
  // The higher part goes into the upper half of each word: 4.74.8702.0 becomes 0x0004004A and
  // 0x21FE0000. The cast to 32 unsigned bits comes before the shift, since a 16-bit part would be
  // promoted to int and a large one would overflow it.
  out << quint32(kFixedFileInfoSignature) << quint32(0x00010000)
      << quint32(std::uint32_t(version.major) << 16 | version.minor)
      << quint32(std::uint32_t(version.build) << 16 | version.revision);
  // Four words are written above; these nine complete the thirteen of a fixed version record.
  for (int word = 0; word < 9; ++word) out << quint32(0);
  out.writeRawData("VS_VERSION_INFO tail", 20);
  return bytes;
}

class VersionTest : public HelpClassTest {
 protected:
  // Registers a component file carrying the version, or without a record when none is given.
  QString InstallComponent(const QString& classKey, const QString& name,
                           std::optional<Version> version) {
    QString path = MakeFile(QStringLiteral("system/") + name,
                            version ? ProgramFileWith(*version) : QByteArray("no record here"));
    // The value without a name is the key's default value, where a component's path is registered.
    StoreValue(Hive::ClassesRoot, classKey, {QString(), RegistryValueType::String, path});
    return path;
  }
  void InstallViewer(Version version) {
    InstallComponent(kViewerClass, QStringLiteral("hhctrl.ocx"), version);
  }
  void InstallBrowser(Version version) {
    InstallComponent(kBrowserClass, QStringLiteral("shdocvw.dll"), version);
  }
};

struct VersionTextCase {
  Version version;
  const char* text;
  // Names the case in test output.
  friend void PrintTo(const VersionTextCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.version);
  }
};

class VersionTextTest : public VersionTest,
                        public ::testing::WithParamInterface<VersionTextCase> {};

TEST_P(VersionTextTest, ReadFromTheFixedVersionRecord) {
  InstallViewer(GetParam().version);
  EXPECT_EQ(help_.HHVersion(), QString::fromLatin1(GetParam().text));
  EXPECT_TRUE(prompts_.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionTextTest,
                         ::testing::Values(VersionTextCase{{4, 74, 8702, 0}, "4.74.8702.00"},
                                           VersionTextCase{{4, 72, 7290, 0}, "4.72.7290.00"},
                                           VersionTextCase{{6, 0, 0, 5}, "6.00.0005"},
                                           VersionTextCase{{10, 0, 19041, 1}, "10.00.19041.01"},
                                           VersionTextCase{{5, 0, 2919, 6307}, "5.00.2919.6307"},
                                           VersionTextCase{{1, 2, 3, 4}, "1.02.03.04"},
                                           VersionTextCase{{1, 2, 0x8000, 7}, "1.02.0007"},
                                           VersionTextCase{{1, 0xFFFF, 0, 0xFFFE}, "1.-01.-0002"}));

TEST_F(VersionTest, FileWithoutVersionRecordGivesEmptyVersion) {
  // The file is found but holds no record, so the version is empty without a box. The boxes are
  // kept for a component that is unregistered or gone.
  InstallComponent(kViewerClass, QStringLiteral("hhctrl.ocx"), std::nullopt);
  EXPECT_EQ(help_.HHVersion(), QString());
  EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(VersionTest, RegisteredPathIsCutAtItsFirstNul) {
  // The real file lies at the part before the NUL, so its version can be read only if the rest of
  // the stored text is dropped.
  QString path = MakeFile(QStringLiteral("system/hhctrl.ocx"), ProgramFileWith({4, 73, 8252, 0}));
  StoreValue(Hive::ClassesRoot, kViewerClass,
             {QString(), RegistryValueType::String, path + QChar(0) + QStringLiteral("rest")});
  EXPECT_EQ(help_.HHVersion(), QStringLiteral("4.73.8252.00"));
}

struct MissingCase {
  const char* name;
  // A pointer to member function lets the same test bodies run HHVersion and IEVersion.
  QString (HTMLHelp::*read)();
  // Points to one of the constants at the top, which live as long as the program.
  const QString* classKey;
  const char* notRegistered;
  const char* notFound;
  // Names the case in test output.
  friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
};

class MissingComponentTest : public VersionTest,
                             public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingComponentTest, UnregisteredComponentStopsWithItsBox) {
  // Nothing is installed, so the class key is missing. The inner brackets are needed because a
  // call binds tighter than the .* operator.
  EXPECT_EQ((help_.*GetParam().read)(), QString());
  ExpectOnlyBox(PromptIcon::Stop, QString::fromLatin1(GetParam().notRegistered));
}

TEST_P(MissingComponentTest, ComponentMissingFromItsRegisteredPlaceStopsWithItsBox) {
  // The key exists but its path leads into a folder that was never made, which separates this
  // failure from a missing registration.
  StoreValue(Hive::ClassesRoot, *GetParam().classKey,
             {QString(), RegistryValueType::String, temp_.filePath(QStringLiteral("gone/x.dll"))});
  EXPECT_EQ((help_.*GetParam().read)(), QString());
  ExpectOnlyBox(PromptIcon::Stop, QString::fromLatin1(GetParam().notFound));
}

// The last argument names the cases Viewer and Browser in place of their index. Such names may
// hold only letters, digits and underscores, and must differ.
INSTANTIATE_TEST_SUITE_P(
    Components, MissingComponentTest,
    ::testing::Values(
        MissingCase{"Viewer", &HTMLHelp::HHVersion, &kViewerClass,
                    "Hhctrl.ocx is not registered.  Please install HTML Help.",
                    "Hhctrl.ocx is not in its registered location.  Please reinstall HTML Help."},
        MissingCase{"Browser", &HTMLHelp::IEVersion, &kBrowserClass,
                    "Shdocvw.dll is not registered.  Please install Internet Explorer.",
                    "Internet Explorer is not in its registered location.  Please reinstall "
                    "Internet Explorer."}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

TEST_F(VersionTest, KnownVersionsHaveReleaseNames) {
  InstallViewer({4, 74, 8702, 0});
  InstallBrowser({5, 0, 2919, 6307});
  // No version was asked for before, so the two names must read the versions themselves.
  EXPECT_EQ(help_.HHFriendlyName(), QStringLiteral("1.3"));
  EXPECT_EQ(help_.IEFriendlyName(), QStringLiteral("5.01"));
}

TEST_F(VersionTest, OtherVersionsAreUnknown) {
  InstallViewer({10, 0, 19041, 1});
  InstallBrowser({11, 0, 19041, 1});
  EXPECT_EQ(help_.HHFriendlyName(), QStringLiteral("unknown"));
  EXPECT_EQ(help_.IEFriendlyName(), QStringLiteral("unknown"));
}

TEST_F(VersionTest, MinimumConfigurationPassesWithBothCodesInTheirTables) {
  InstallViewer({4, 74, 8702, 0});
  InstallBrowser({5, 50, 3825, 1300});
  // All 11 viewer codes are paired with all 18 browser codes, so 198 checks run on one help
  // object. The release name asked for afterwards shows that accepted codes leave the version as
  // it was.
  for (std::int32_t viewerCode = 16; viewerCode <= 26; ++viewerCode) {
    for (std::int32_t browserCode = 256; browserCode <= 273; ++browserCode) {
      EXPECT_TRUE(help_.HHVerifyMinConfig(viewerCode, browserCode))
          << viewerCode << " " << browserCode;
    }
  }
  EXPECT_EQ(help_.HHFriendlyName(), QStringLiteral("1.3"));
  EXPECT_TRUE(prompts_.messages().empty());
}

// The versions compare as texts: 10.00.19041.01 is below 4.72.7290.
TEST_F(VersionTest, NewerVersionBelowInTextOrderFailsEveryViewerCode) {
  // The first characters already decide: "1" sorts before "4", so the larger major number loses
  // against every minimum.
  InstallViewer({10, 0, 19041, 1});
  InstallBrowser({5, 0, 2919, 6307});
  for (std::int32_t viewerCode = 16; viewerCode <= 26; ++viewerCode) {
    EXPECT_FALSE(help_.HHVerifyMinConfig(viewerCode, 256)) << viewerCode;
  }
  EXPECT_EQ(help_.HHVersion(), QStringLiteral("10.00.19041.01"));
}

// 5.00.2919.6307 is below the minimum "5.00.2919.800" of code 272 in the text order.
TEST_F(VersionTest, BrowserVersionsCompareAsTextsToo) {
  InstallViewer({4, 74, 8702, 0});
  InstallBrowser({5, 0, 2919, 6307});
  // The texts part at the last number, where "6" sorts before "8" although 6307 is more than 800.
  // Code 273 passes again, so a higher code does not mean a higher minimum.
  EXPECT_TRUE(help_.HHVerifyMinConfig(16, 271));
  EXPECT_FALSE(help_.HHVerifyMinConfig(16, 272));
  EXPECT_TRUE(help_.HHVerifyMinConfig(16, 273));
}

struct OrderCase {
  Version version;
  std::int32_t code;
  bool passes;
  // Names the case in test output.
  friend void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.version) << " against " << c.code;
  }
};

class NotBelowTest : public VersionTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(NotBelowTest, ViewerMinimumComparesCharacterByCharacter) {
  InstallViewer(GetParam().version);
  // The browser and its code 256 are a pair that passes, so the result depends on the viewer's
  // version alone.
  InstallBrowser({5, 0, 2919, 6307});
  EXPECT_EQ(help_.HHVerifyMinConfig(GetParam().code, 256), GetParam().passes);
}

// A text that continues past the whole minimum counts as higher: "4.72.7290.00" passes
// "4.72.7290". Where the texts differ, the first differing character decides, so "6.00.0005"
// passes code 26 by its "6" alone.
INSTANTIATE_TEST_SUITE_P(
    Order, NotBelowTest,
    ::testing::Values(OrderCase{{4, 72, 7290, 0}, 16, true},   // longer than the minimum
                      OrderCase{{4, 72, 7290, 0}, 17, false},  // 7290 before 7323
                      OrderCase{{4, 72, 8164, 0}, 19, true},   // "4.72.8164.00" after "...0"
                      OrderCase{{4, 73, 8252, 0}, 19, true}, OrderCase{{4, 73, 8252, 0}, 21, false},
                      OrderCase{{4, 74, 8702, 0}, 26, true},
                      OrderCase{{4, 100, 1, 1}, 16, false},  // "4.100.01.01": "1" before "7"
                      OrderCase{{6, 0, 0, 5}, 26, true}));

TEST_F(VersionTest, ViewerCodeOutsideTheTableMakesTheVersionUnknown) {
  InstallViewer({4, 74, 8702, 0});
  InstallBrowser({5, 0, 2919, 6307});
  // Codes run from 16 to 26, so 15 lies just below the table and 27, further down, just above it.
  EXPECT_FALSE(help_.HHVerifyMinConfig(15, 256));
  // The name is not read again while the version text is set.
  ASSERT_TRUE(store_.DeleteValue(Hive::ClassesRoot, kViewerClass, QString()));
  EXPECT_EQ(help_.HHFriendlyName(), QStringLiteral("unknown"));
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_FALSE(help_.HHVerifyMinConfig(27, 256));
}

TEST_F(VersionTest, BrowserCodeOutsideTheTableMakesItsVersionUnknown) {
  InstallViewer({4, 74, 8702, 0});
  InstallBrowser({5, 0, 2919, 6307});
  // Viewer code 16 passes with this viewer, so the failure comes from the browser code. 274 and
  // 255 are the nearest values outside 256 to 273.
  EXPECT_FALSE(help_.HHVerifyMinConfig(16, 274));
  EXPECT_EQ(help_.IEFriendlyName(), QStringLiteral("unknown"));
  EXPECT_FALSE(help_.HHVerifyMinConfig(16, 255));
  EXPECT_EQ(help_.IEVersion(), QStringLiteral("5.00.2919.6307")) << "a read finds it again";
}

TEST_F(VersionTest, MissingComponentFailsTheMinimumWithItsBox) {
  InstallBrowser({5, 0, 2919, 6307});
  EXPECT_FALSE(help_.HHVerifyMinConfig(16, 256));
  // Only the first box is fixed; how many follow it is left open.
  ASSERT_FALSE(prompts_.messages().empty());
  EXPECT_EQ(prompts_.messages().front().text,
            QStringLiteral("Hhctrl.ocx is not registered.  Please install HTML Help."));
}

TEST_F(VersionTest, InstalledWhenTheTypeLibraryKeyOpensWithFullAccess) {
  EXPECT_FALSE(help_.HHInstalled());
  // An empty key is enough: no value and no component file is needed to count as installed.
  ASSERT_TRUE(store_.CreateKey(Hive::LocalMachine, kTypeLibrary));
  EXPECT_TRUE(help_.HHInstalled());
  // The key can still be read, but full access includes writing, so the answer turns to false, and
  // without a box.
  ASSERT_EQ(chmod(store_.HiveFile(Hive::LocalMachine).toUtf8().constData(), 0444), 0);
  EXPECT_FALSE(help_.HHInstalled());
  EXPECT_TRUE(prompts_.messages().empty());
}

}  // namespace
}  // namespace meresszim::testing
