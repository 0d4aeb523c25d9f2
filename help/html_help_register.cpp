// HHRegister and HHUnRegister: recording where a help file lies, so that a later display
// request may name it without its folder.

#include "help/html_help.h"

namespace meresszim {
namespace {

QString RegisteredKey() { return QString::fromLatin1(kRegisteredHelpFilesKey); }

}  // namespace

void HTMLHelp::HHRegister(const QString& FileToRegister) {
  if (FileToRegister.isEmpty() || !CheckHelpFileExtension(FileToRegister)) return;
  // The lookup returns nothing itself; its outcome is read from m_HHRegFileName, where an empty
  // name means not registered.
  HHCheckRegistry(FileToRegister);
  if (!m_HHRegFileName.isEmpty()) {
    ShowInfoBox(QStringLiteral("The file ") + FileToRegister +
                QStringLiteral(" is already registered.  ") +
                QStringLiteral("HHRegister will not be run as no action need be taken."));
    return;
  }
  // EnsureFileExists may complete the name it is given, so it works on a copy. FileToRegister
  // stays as the caller wrote it, and the test below can still tell whether a folder was supplied.
  QString completed = FileToRegister;
  if (!EnsureFileExists(completed)) return;
  qsizetype lastSeparator = FileToRegister.lastIndexOf(QLatin1Char('/'));
  if (lastSeparator < 0) {
    ShowWarningBox(QStringLiteral("Cannot register ") + FileToRegister +
                   QStringLiteral(" without having a supplied path.\""));
    return;
  }
  RegistryStore& store = platform_.registry;
  if (!store.CreateKey(Hive::LocalMachine, RegisteredKey())) {
    ShowWarningBox(QStringLiteral("HTML Help Class: HHRegister Error"));
    return;
  }
  // "C:/Help/Library.chm" has its last "/" at index 7, so the value is named "Library.chm" and
  // holds "C:/Help/", with the separator kept.
  store.SetValue(Hive::LocalMachine, RegisteredKey(),
                 RegistryValue{FileToRegister.mid(lastSeparator + 1), RegistryValueType::String,
                               FileToRegister.left(lastSeparator + 1)});
}

void HTMLHelp::HHUnRegister(const QString& FileToUnRegister) {
  if (FileToUnRegister.isEmpty() || !CheckHelpFileExtension(FileToUnRegister)) return;
  HHCheckRegistry(FileToUnRegister);
  if (m_HHRegFileName.isEmpty()) {
    ShowInfoBox(QStringLiteral("The file ") + FileToUnRegister +
                QStringLiteral(" is not registered.  ") +
                QStringLiteral("HHUnRegister will not be run as no action need be taken."));
    return;
  }
  // Without a "/" lastIndexOf gives -1, so mid starts at 0 and a bare name is kept whole.
  QString bareName = FileToUnRegister.mid(FileToUnRegister.lastIndexOf(QLatin1Char('/')) + 1);
  RegistryStore& store = platform_.registry;
  if (store.OpenForWriting(Hive::LocalMachine, RegisteredKey())) {
    store.DeleteValue(Hive::LocalMachine, RegisteredKey(), bareName);
  }
  // Looks the name up again, so that the HHReg properties describe the store after the deletion
  // instead of the entry found above.
  HHCheckRegistry(bareName);
}

}  // namespace meresszim
