/*
 * Locates a help file by name, through the registry or the program folder, and reports problems in
 * message boxes. EnsureFileExists sends a bare name to HHCheckRegistry, which leaves its findings
 * in the m_HHReg fields that EnsureFileExists reads next. HHCheckRegistry in turn calls
 * EnsureFileExists with the registered path; that path contains a "/", so the nested call skips
 * the registry and the recursion ends there.
 */
#include "help/html_help.h"

#include <QCoreApplication>
#include <array>
#include <utility>

#include "help/file_search.h"
#include "help/help_viewer.h"

namespace meresszim {
namespace {

const QString kBoxTitle = QStringLiteral("HTML Help Class");

// A registered folder joined with a file name. Folders written by other tools may end in "\"
// or in nothing; both are completed to our separator, so a registered file is looked for
// where it lies.
QString RegisteredFilePath(QString folder, const QString& name) {
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + name;
}

}  // namespace

// Needs an existing QCoreApplication, as applicationDirPath has no folder to give without one.
HelpPlatform HelpPlatform::ForProgram() {
  return HelpPlatform{
      &ProgramHelpViewer(), RegistryStore(), QCoreApplication::applicationDirPath(), {}};
}

HTMLHelp::HTMLHelp(Prompts& prompts, HelpPlatform platform)
    : prompts_(prompts), platform_(std::move(platform)) {}

WindowHandle HTMLHelp::HHWndHandle() {
  // The warning does not stop the call: the caller still receives 0.
  if (m_HHWndHandle == 0) ShowWarningBox(QStringLiteral("No HTML Help window handle to retrieve."));
  return m_HHWndHandle;
}

bool HTMLHelp::CheckHelpFileExtension(const QString& name) {
  if (name.right(3).compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0) return true;
  ShowWarningBox(name + QStringLiteral(" is not a valid HTML Help file."));
  return false;
}

bool HTMLHelp::EnsureFileExists(QString& FileToFind) {
  if (!FileToFind.contains(QLatin1Char('/'))) {
    HHCheckRegistry(FileToFind);
    // The caller's string is overwritten with the path that was tried, even when the check below
    // fails. With "C:\Help" registered, "a.chm" becomes "C:/Help/a.chm"; unregistered, it is
    // placed in the program folder.
    FileToFind = m_HHRegFileName.isEmpty() ? platform_.programFolder + QLatin1Char('/') + FileToFind
                                           : RegisteredFilePath(m_HHRegFilePath, m_HHRegFileName);
  }
  if (FindFirstMatch(FileToFind)) return true;
  ShowWarningBox(
      QStringLiteral("The file ") + FileToFind + QStringLiteral(" does not exist.") + QChar(10) +
      QStringLiteral("Please make sure the correct path and file name have been specified."));
  return false;
}

void HTMLHelp::HHCheckRegistry(const QString& FileToCheck) {
  if (FileToCheck.isEmpty()) return;
  // Cleared before the checks, so each later return without a found file leaves it false.
  m_HHRegFileExists = false;
  if (!CheckHelpFileExtension(FileToCheck)) return;
  // Without a "/", lastIndexOf gives -1 and mid(0) keeps the whole name.
  QString bareName = FileToCheck.mid(FileToCheck.lastIndexOf(QLatin1Char('/')) + 1);
  std::optional<QString> folder = ReadRegistryString(
      QStringLiteral("HKLM"), QString::fromLatin1(kRegisteredHelpFilesKey), bareName);
  if (!folder) {
    // Empty fields tell EnsureFileExists to fall back to the program folder.
    m_HHRegFileName.clear();
    m_HHRegFilePath.clear();
    return;
  }
  m_HHRegFileName = bareName;
  m_HHRegFilePath = *folder;
  QString registered = RegisteredFilePath(m_HHRegFilePath, m_HHRegFileName);
  if (EnsureFileExists(registered)) m_HHRegFileExists = true;
}

// An unknown hive, a missing key and a missing value all give an empty optional. Value names are
// compared ignoring case, and the first match wins.
std::optional<QString> HTMLHelp::ReadRegistryString(const QString& hiveName, const QString& keyPath,
                                                    const QString& valueName) const {
  std::optional<Hive> hive = HiveFromName(hiveName);
  if (!hive) return std::nullopt;
  std::optional<std::vector<RegistryValue>> values = platform_.registry.Values(*hive, keyPath);
  if (!values) return std::nullopt;
  for (const RegistryValue& value : *values) {
    if (value.name.compare(valueName, Qt::CaseInsensitive) != 0) continue;
    // Only the expandable type has its environment variables replaced; other data is returned as
    // stored.
    return value.type == RegistryValueType::ExpandString ? ExpandEnvironmentStrings(value.data)
                                                         : value.data;
  }
  return std::nullopt;
}

std::optional<Hive> HTMLHelp::HiveFromName(const QString& name) {
  static const std::array<std::pair<const char*, Hive>, 6> kHives = {{
      {"HKCR", Hive::ClassesRoot},
      {"HKCU", Hive::CurrentUser},
      {"HKLM", Hive::LocalMachine},
      {"HKU", Hive::Users},
      {"HKCC", Hive::CurrentConfig},
      {"HKDD", Hive::DynData},
  }};
  // Makes "hklm" match "HKLM". Only the short names in the table are known.
  QString upper = name.toUpper();
  for (const auto& [hiveName, hive] : kHives) {
    if (upper == QLatin1String(hiveName)) return hive;
  }
  return std::nullopt;
}

void HTMLHelp::ShowErrorBox(const QString& text) { ShowBox(text, PromptIcon::Stop); }
void HTMLHelp::ShowWarningBox(const QString& text) { ShowBox(text, PromptIcon::Warning); }
void HTMLHelp::ShowInfoBox(const QString& text) { ShowBox(text, PromptIcon::Information); }

void HTMLHelp::ShowBox(const QString& text, PromptIcon icon) {
  prompts_.ShowMessage(MessageRequest{nullptr, kBoxTitle, text, icon, PromptButtons::Ok});
}

}  // namespace meresszim
