// The version checks of HTMLHelp: which versions of the help viewer library and of the browser
// component are registered, their release names, and whether they reach a minimum.

#include <array>

#include "help/file_search.h"
#include "help/html_help.h"
#include "help/version_info.h"

namespace meresszim {
namespace {

struct VersionName {
  const char* key;
  const char* text;
};

// ReleaseName needs the whole text to match, so the zeros at the end of a key count, and a version
// lying between two entries has no release name here.
constexpr std::array<VersionName, 11> kViewerReleases = {{
    {"4.72.7290.00", "1.0"},
    {"4.72.7323.00", "1.1"},
    {"4.72.7325.00", "1.1a"},
    {"4.72.8164.00", "1.1b"},
    {"4.73.8252.00", "1.2"},
    {"4.73.8412.00", "1.21"},
    {"4.73.8474.00", "1.21a"},
    {"4.73.8561.00", "1.22"},
    {"4.74.8566.00", "1.3 Windows 2000 Beta"},
    {"4.74.8637.00", "1.3 IE 5.5 Platform Preview Beta"},
    {"4.74.8702.00", "1.3"},
}};

// Two versions may share one release name, as the two "3.02" entries do, so a name cannot be
// turned back into one version.
constexpr std::array<VersionName, 20> kBrowserReleases = {{
    {"4.70.1155.0000", "3.0"},
    {"4.70.1158.0000", "3.0 OSR2"},
    {"4.70.1215.0000", "3.02"},
    {"4.70.1300.0000", "3.02"},
    {"4.71.1008.3000", "4.0 PP2"},
    {"4.71.1712.5000", "4.0"},
    {"4.72.2106.7000", "4.01"},
    {"4.72.3110.0300", "4.0 SP1"},
    {"4.72.3612.1707", "4.0 SP2"},
    {"5.00.0518.5000", "5.0 beta 1"},
    {"5.00.0910.1308", "5.0 beta 2"},
    {"5.00.2014.2130", "5.0"},
    {"5.00.2314.1000", "5.0a (Office 2000)"},
    {"5.00.2614.3500", "5.0b (Windows 98 SE)"},
    {"5.00.2717.2000", "5.0c (Icon Security Issue Update)"},
    {"5.00.2721.1400", "5.0d (ImportExport Favorites Issue Update)"},
    {"5.00.2919.800", "5.x (Windows 2000 RC1, build 5.00.2072)"},
    {"5.00.2919.3800", "5.x (Windows 2000 RC2, build 5.00.2128)"},
    {"5.00.2919.6307", "5.01"},
    {"5.50.3825.1300", "5.5 Platform Preview"},
}};

// The required versions, selected by code from the first code on.
constexpr std::int32_t kFirstViewerCode = 16;
// The position is the code minus 16, so entries must keep their order: code 19 selects index 3,
// "4.72.8164.0". The texts may be shorter than the full versions, because a longer text with the
// same beginning compares as higher.
constexpr std::array<const char*, 11> kViewerMinimums = {
    "4.72.7290", "4.72.7323", "4.72.7325", "4.72.8164.0", "4.73.8252", "4.73.8412",
    "4.73.8474", "4.73.8561", "4.74.8566", "4.74.8637",   "4.74.8702"};

constexpr std::int32_t kFirstBrowserCode = 256;
// Code 256 selects the first entry and 273 the last; inserting an entry anywhere but at the end
// would shift the meaning of the codes after it.
constexpr std::array<const char*, 18> kBrowserMinimums = {
    "4.70.1155",      "4.70.1158",     "4.70.1215",      "4.70.1300",      "4.71.1008.3",
    "4.71.1712.5",    "4.72.2106.7",   "4.72.3110.03",   "4.72.3612.1707", "5.00.0518.5",
    "5.00.0910.1308", "5.00.2014.213", "5.00.2314.1000", "5.00.2614.3500", "5.0.2717.2000",
    "5.00.2721.1400", "5.00.2919.800", "5.00.2919.3800"};

// Serves both as the release name of an unlisted version and as the version text that
// HHVerifyMinConfig stores for an unknown code.
const QString kUnknown = QStringLiteral("unknown");

template <std::size_t N>
QString ReleaseName(const std::array<VersionName, N>& table, const QString& version) {
  for (const VersionName& entry : table) {
    if (version.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(entry.text);
  }
  return kUnknown;
}

template <std::size_t N>
std::optional<QString> RequiredVersion(const std::array<const char*, N>& table,
                                       std::int32_t firstCode, std::int32_t code) {
  // Widened to 64 bits before subtracting, because a very low code minus firstCode would overflow
  // 32 bits.
  std::int64_t index = static_cast<std::int64_t>(code) - firstCode;
  // The upper bound is exclusive: viewer code 26 gives index 10, the last of 11 entries, while 27
  // gives 11 and no version.
  if (index < 0 || index >= static_cast<std::int64_t>(N)) return std::nullopt;
  return QString::fromLatin1(table[static_cast<std::size_t>(index)]);
}

// Version texts compare character by character ignoring case ("." before the digits, a
// longer text after its own beginning), not part by part as numbers.
bool NotBelow(const QString& version, const QString& required) {
  // "4.73.8252.00" against "4.72.8164.0" is decided at the fourth character, where "3" is above
  // "2". An empty version, left when nothing could be read, is below every minimum.
  return version.compare(required, Qt::CaseInsensitive) >= 0;
}

// A stored string may carry its terminating NUL or more text after it; a path with such a tail
// would not match the file on disk.
QString CutAtNul(const QString& text) {
  qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

}  // namespace

// Both failures show their message and leave target as it was, so a version read earlier survives
// a later failed read.
void HTMLHelp::ReadComponentVersion(const QString& classKey, const QString& notRegistered,
                                    const QString& notFound, QString& target) {
  std::optional<QString> registered =
      ReadRegistryString(QStringLiteral("HKCR"), classKey, QString());
  if (!registered) {
    ShowErrorBox(notRegistered);
    return;
  }
  // The path is cut and put into its long form first, since both the presence test and the version
  // reading use the result.
  QString path = GetLongFileName(CutAtNul(*registered));
  if (!FindFirstMatch(path)) {
    ShowErrorBox(notFound);
    return;
  }
  target = GetFileVersionText(path);
}

void HTMLHelp::ReadHelpViewerVersion() {
  ReadComponentVersion(
      QStringLiteral("CLSID\\{4662DAB0-D393-11D0-9A56-00C04FB68B66}\\InprocServer32"),
      QStringLiteral("Hhctrl.ocx is not registered.  Please install HTML Help."),
      QStringLiteral("Hhctrl.ocx is not in its registered location.  Please reinstall HTML Help."),
      m_HHVersion);
}

void HTMLHelp::ReadBrowserVersion() {
  ReadComponentVersion(
      QStringLiteral("CLSID\\{0A89A860-D7B1-11CE-8350-444553540000}\\InProcServer32"),
      QStringLiteral("Shdocvw.dll is not registered.  Please install Internet Explorer."),
      QStringLiteral("Internet Explorer is not in its registered location.  "
                     "Please reinstall Internet Explorer."),
      m_IEVersion);
}

void HTMLHelp::SetHelpFriendlyName() {
  // Reads only when no version is stored yet, so a text already there, including "unknown" from
  // HHVerifyMinConfig, is used as it stands.
  if (m_HHVersion.isEmpty()) ReadHelpViewerVersion();
  m_HHFriendlyName = ReleaseName(kViewerReleases, m_HHVersion);
}

void HTMLHelp::SetBrowserFriendlyName() {
  if (m_IEVersion.isEmpty()) ReadBrowserVersion();
  m_IEFriendlyName = ReleaseName(kBrowserReleases, m_IEVersion);
}

bool HTMLHelp::CheckRegistryKey(const QString& keyPath) const {
  return platform_.registry.OpenForWriting(Hive::LocalMachine, keyPath);
}

bool HTMLHelp::HHInstalled() {
  m_HHInstalled = CheckRegistryKey(
      QStringLiteral("SOFTWARE\\Classes\\TypeLib\\{ADB880A2-D8FF-11CF-9377-00AA003B7A11}"));
  return m_HHInstalled;
}

QString HTMLHelp::HHVersion() {
  // Reads anew each time, replacing an "unknown" left by HHVerifyMinConfig when the read succeeds.
  ReadHelpViewerVersion();
  return m_HHVersion;
}

QString HTMLHelp::IEVersion() {
  ReadBrowserVersion();
  return m_IEVersion;
}

QString HTMLHelp::HHFriendlyName() {
  SetHelpFriendlyName();
  return m_HHFriendlyName;
}

QString HTMLHelp::IEFriendlyName() {
  SetBrowserFriendlyName();
  return m_IEFriendlyName;
}

bool HTMLHelp::HHVerifyMinConfig(std::int32_t MinHHVersion, std::int32_t MinIEVersion) {
  // Both versions are read before anything is compared, so a component that fails its minimum does
  // not keep the other from being refreshed.
  ReadHelpViewerVersion();
  ReadBrowserVersion();
  std::optional<QString> viewerMinimum =
      RequiredVersion(kViewerMinimums, kFirstViewerCode, MinHHVersion);
  // The optional is tested first, so it is dereferenced only when the code was known. Code 20
  // requires "4.73.8252", which "4.74.8702.00" passes at its fourth character.
  bool viewerPasses = viewerMinimum && NotBelow(m_HHVersion, *viewerMinimum);
  if (!viewerMinimum) m_HHVersion = kUnknown;
  std::optional<QString> browserMinimum =
      RequiredVersion(kBrowserMinimums, kFirstBrowserCode, MinIEVersion);
  bool browserPasses = browserMinimum && NotBelow(m_IEVersion, *browserMinimum);
  if (!browserMinimum) m_IEVersion = kUnknown;
  // The names come after the versions are final: a version just set to "unknown" matches no table
  // entry, so its release name becomes "unknown" as well.
  SetHelpFriendlyName();
  SetBrowserFriendlyName();
  return viewerPasses && browserPasses;
}

}  // namespace meresszim
