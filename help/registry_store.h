#pragma once
// The persistent key-value store that stands in for the system registry of the help class.
//
// One JSON file per hive ("HKLM.json", ...) in one folder; MERESSZIM_REGISTRY_DIR moves the
// folder (tests point it at a temporary one). A key holds values in the order they were first
// written; keys and value names compare ignoring case. Values are strings or expandable strings;
// a value of any other kind is passed over by Values() and kept as it stands when the hive is
// written back.
//
// Writing: a hive may be written only where its file (or, before it exists, its folder) is
// writable for this process AND carries a write permission bit. The second condition keeps a
// write-protected hive read-only for the superuser too, the way rm treats write-protected files.
// Every change reaches the disk whole (temporary file, then rename) under a lock file, so a
// crash leaves the old hive or the new one. A hive file that cannot be parsed, or is larger than
// kMaxHiveBytes, is never overwritten: writing to it fails, and reading it finds nothing.

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace meresszim {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

// The codes of the two value kinds that the help class reads.
enum class RegistryValueType : std::uint32_t { String = 1, ExpandString = 2 };

struct RegistryValue {
  QString name;  // empty: the key's default value
  RegistryValueType type = RegistryValueType::String;
  QString data;
};

// One key of a hive, as the hive's file holds it.
struct RegistryKey {
  QString path;
  std::vector<RegistryValue> values;
  QJsonArray otherValues;  // values of kinds the help class never reads, kept as they stand
};
using HiveContent = std::vector<RegistryKey>;

// A few registered help files take a few kilobytes; a larger file is not read at all.
inline constexpr qint64 kMaxHiveBytes = 4 * 1024 * 1024;

// The keys of a hive file's bytes; nothing when they are not a hive file.
std::optional<HiveContent> ParseHive(const QByteArray& bytes);
// The bytes of a hive file that holds these keys.
QByteArray HiveBytes(const HiveContent& hive);

class RegistryStore {
 public:
  // The folder named by MERESSZIM_REGISTRY_DIR, else "meresszim/registry" in the user's
  // configuration folder.
  static QString DefaultFolder();

  explicit RegistryStore(QString folder = DefaultFolder());

  const QString& folder() const { return folder_; }

  // The values of a key in stored order; nothing when the key does not exist.
  std::optional<std::vector<RegistryValue>> Values(Hive hive, const QString& keyPath) const;
  // True when the key exists and its hive may be written (opening for writing or full access).
  bool OpenForWriting(Hive hive, const QString& keyPath) const;
  // Creates the key when missing. False when the hive may not be written or the write failed.
  bool CreateKey(Hive hive, const QString& keyPath);
  // Writes a value (replacing one of the same name) into an existing key.
  bool SetValue(Hive hive, const QString& keyPath, const RegistryValue& value);
  // Removes a value. False when the key or value is missing or the write failed.
  bool DeleteValue(Hive hive, const QString& keyPath, const QString& valueName);

  // The file that holds a hive.
  QString HiveFile(Hive hive) const;

 private:
  bool MayWrite(Hive hive) const;

  QString folder_;
};

// Replaces every %NAME% whose NAME is set in the environment by its value; other text,
// unknown names included, stays as written.
QString ExpandEnvironmentStrings(const QString& text);

}  // namespace meresszim
