/*
 * Reads and rewrites one JSON file per hive, keeping no hive in memory between calls. A lookup
 * loads the file, parses it and searches the keys in order. A change first passes MayWrite(), then
 * runs as a callback inside ChangeHive(), which holds the lock file from loading to saving, so two
 * processes cannot overwrite each other's changes. Readers take no lock: a save replaces the file
 * by a rename, so they meet the old content or the new. A callback that returns false leaves the
 * file as it was.
 */
#include "help/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <array>

namespace meresszim {
namespace {

constexpr char kFolderVariable[] = "MERESSZIM_REGISTRY_DIR";

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString TypeName(RegistryValueType type) {
  return type == RegistryValueType::ExpandString ? QStringLiteral("REG_EXPAND_SZ")
                                                 : QStringLiteral("REG_SZ");
}

std::optional<RegistryValueType> TypeFromName(const QString& name) {
  if (name == QLatin1String("REG_SZ")) return RegistryValueType::String;
  if (name == QLatin1String("REG_EXPAND_SZ")) return RegistryValueType::ExpandString;
  return std::nullopt;
}

// A path, name or text of the wrong JSON type rejects the key, and with it the whole hive in
// ParseHive(). A missing "values" counts as an empty list, because toArray() gives one for
// anything that is not an array.
std::optional<RegistryKey> KeyFromJson(const QJsonValue& json) {
  if (!json.isObject() || !json[QLatin1String("path")].isString()) return std::nullopt;
  RegistryKey key{json[QLatin1String("path")].toString(), {}, {}};
  for (const QJsonValue& item : json[QLatin1String("values")].toArray()) {
    if (!item.isObject() || !item[QLatin1String("name")].isString()) return std::nullopt;
    std::optional<RegistryValueType> type = TypeFromName(item[QLatin1String("type")].toString());
    // The kind is tested before the data, because a kind such as REG_DWORD may carry a number; its
    // item is kept whole for KeyToJson() to write back.
    if (!type) {
      key.otherValues.append(item);
      continue;
    }
    if (!item[QLatin1String("data")].isString()) return std::nullopt;
    key.values.push_back(
        {item[QLatin1String("name")].toString(), *type, item[QLatin1String("data")].toString()});
  }
  return key;
}

QJsonObject KeyToJson(const RegistryKey& key) {
  QJsonArray values;
  for (const RegistryValue& value : key.values) {
    values.append(QJsonObject{{QLatin1String("name"), value.name},
                              {QLatin1String("type"), TypeName(value.type)},
                              {QLatin1String("data"), value.data}});
  }
  for (const QJsonValue& other : key.otherValues) values.append(other);
  return QJsonObject{{QLatin1String("path"), key.path}, {QLatin1String("values"), values}};
}

// A missing file is an empty hive; a file that cannot be read or parsed, or is larger than any
// hive the help class writes, gives nothing. The size is checked before anything is read.
std::optional<HiveContent> LoadHive(const QString& path) {
  QFile file(path);
  if (!file.exists()) return HiveContent{};
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  if (file.size() > kMaxHiveBytes) return std::nullopt;
  QByteArray bytes = file.read(kMaxHiveBytes + 1);
  if (bytes.size() > kMaxHiveBytes) return std::nullopt;  // grew while it was being read
  return ParseHive(bytes);
}

bool SaveHive(const QString& path, const HiveContent& hive) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray bytes = HiveBytes(hive);
  // The bytes must be on the disk before commit() renames the temporary file over the hive;
  // otherwise a power loss could leave the hive's name on incomplete content. flush() comes first
  // because fsync() sees only what has left Qt's buffer.
  if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Gives a pointer into the vector, valid until keys are added or removed. The first match wins
// when a file lists a path twice.
RegistryKey* FindKey(HiveContent& hive, const QString& keyPath) {
  auto found = std::find_if(hive.begin(), hive.end(),
                            [&](const RegistryKey& key) { return SameName(key.path, keyPath); });
  return found == hive.end() ? nullptr : &*found;
}

// Removes the values of other kinds that carry the name; a name stands for one value only.
qsizetype EraseOtherValues(RegistryKey& key, const QString& name) {
  qsizetype erased = 0;
  for (qsizetype i = key.otherValues.size() - 1; i >= 0; --i) {
    if (SameName(key.otherValues[i][QLatin1String("name")].toString(), name)) {
      key.otherValues.removeAt(i);
      ++erased;
    }
  }
  return erased;
}

bool WritableForUs(const QString& path) {
  QByteArray name = QFile::encodeName(path);
  struct stat status {};
  if (::stat(name.constData(), &status) != 0) return false;
  bool permitted = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  // AT_EACCESS asks with the effective user and group, which also decide when a file is opened.
  // With mode 0444 the bits have already said no, even where the superuser's access check would
  // pass.
  return permitted && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0;
}

QString HiveFileName(Hive hive) {
  static constexpr std::array<const char*, 6> kNames = {"HKCR", "HKCU", "HKLM",
                                                        "HKU",  "HKCC", "HKDD"};
  // The names stand in the order of the Hive enumerators, which serve as the index: LocalMachine
  // is 2 and gives "HKLM.json". A new hive must be added to both; at() throws on a value past the
  // end.
  return QString::fromLatin1(kNames.at(static_cast<std::size_t>(hive))) + QLatin1String(".json");
}

}  // namespace

std::optional<HiveContent> ParseHive(const QByteArray& bytes) {
  QJsonParseError error;
  QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  HiveContent hive;
  for (const QJsonValue& item : document[QLatin1String("keys")].toArray()) {
    std::optional<RegistryKey> key = KeyFromJson(item);
    // One bad key refuses the whole file, since saving the remaining keys would erase it.
    if (!key) return std::nullopt;
    hive.push_back(std::move(*key));
  }
  return hive;
}

QByteArray HiveBytes(const HiveContent& hive) {
  QJsonArray keys;
  for (const RegistryKey& key : hive) keys.append(KeyToJson(key));
  return QJsonDocument(QJsonObject{{QLatin1String("keys"), keys}}).toJson();
}

QString RegistryStore::DefaultFolder() {
  QString moved = qEnvironmentVariable(kFolderVariable);
  if (!moved.isEmpty()) return moved;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QLatin1String("/meresszim/registry");
}

RegistryStore::RegistryStore(QString folder) : folder_(std::move(folder)) {}

QString RegistryStore::HiveFile(Hive hive) const {
  return folder_ + QLatin1Char('/') + HiveFileName(hive);
}

bool RegistryStore::MayWrite(Hive hive) const {
  QString file = HiveFile(hive);
  return WritableForUs(QFileInfo::exists(file) ? file : folder_);
}

std::optional<std::vector<RegistryValue>> RegistryStore::Values(Hive hive,
                                                                const QString& keyPath) const {
  std::optional<HiveContent> content = LoadHive(HiveFile(hive));
  if (!content) return std::nullopt;
  RegistryKey* key = FindKey(*content, keyPath);
  if (key == nullptr) return std::nullopt;
  return std::move(key->values);
}

bool RegistryStore::OpenForWriting(Hive hive, const QString& keyPath) const {
  return MayWrite(hive) && Values(hive, keyPath).has_value();
}

namespace {

// Loads the hive under its lock, lets change() alter it, and saves it when change() says so.
template <typename Change>
bool ChangeHive(const QString& file, Change change) {
  // lock() blocks while another process holds the lock, and fails where the lock file cannot be
  // created.
  QLockFile lock(file + QLatin1String(".lock"));
  if (!lock.lock()) return false;
  std::optional<HiveContent> content = LoadHive(file);
  return content && change(*content) && SaveHive(file, *content);
}

// The same for one existing key of the hive.
template <typename Change>
bool ChangeKey(const QString& file, const QString& keyPath, Change change) {
  return ChangeHive(file, [&](HiveContent& content) {
    RegistryKey* key = FindKey(content, keyPath);
    return key != nullptr && change(*key);
  });
}

}  // namespace

bool RegistryStore::CreateKey(Hive hive, const QString& keyPath) {
  // The folder comes first: until the hive has a file, MayWrite() looks at the folder, and a
  // missing one would refuse the very first key.
  QDir().mkpath(folder_);
  return MayWrite(hive) && ChangeHive(HiveFile(hive), [&](HiveContent& content) {
           if (FindKey(content, keyPath) == nullptr) content.push_back({keyPath, {}, {}});
           return true;
         });
}

bool RegistryStore::SetValue(Hive hive, const QString& keyPath, const RegistryValue& value) {
  return MayWrite(hive) && ChangeKey(HiveFile(hive), keyPath, [&](RegistryKey& key) {
           auto same = std::find_if(
               key.values.begin(), key.values.end(),
               [&](const RegistryValue& old) { return SameName(old.name, value.name); });
           // Touches only the other kinds, so the iterator into key.values stays valid. A replaced
           // value keeps its place in the order but takes the new spelling of the name.
           EraseOtherValues(key, value.name);
           if (same == key.values.end()) {
             key.values.push_back(value);
           } else {
             *same = value;
           }
           return true;
         });
}

bool RegistryStore::DeleteValue(Hive hive, const QString& keyPath, const QString& valueName) {
  return MayWrite(hive) && ChangeKey(HiveFile(hive), keyPath, [&](RegistryKey& key) {
           const auto erased = std::erase_if(
               key.values, [&](const RegistryValue& old) { return SameName(old.name, valueName); });
           // Both removals must run, so their counts are added rather than joined with ||, which
           // would skip the second.
           return erased + EraseOtherValues(key, valueName) > 0;
         });
}

QString ExpandEnvironmentStrings(const QString& text) {
  QString expanded;
  qsizetype at = 0;
  // With HOME set to /u and NONE unset, "%NONE%HOME%" gives "%NONE/u": the first pass copies
  // "%NONE" and restarts at the second "%", which then opens the reference to HOME. A "%%" has an
  // empty name and counts as unknown. Each pass moves beyond the opening "%", so the loop ends.
  while (at < text.size()) {
    qsizetype open = text.indexOf(QLatin1Char('%'), at);
    qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
    if (close < 0) break;
    QByteArray name = text.mid(open + 1, close - open - 1).toLocal8Bit();
    bool known = !name.isEmpty() && qEnvironmentVariableIsSet(name.constData());
    // An unknown reference keeps its first "%"; its second may open the next reference.
    expanded += text.mid(at, (known ? open : close) - at);
    if (known) expanded += qEnvironmentVariable(name.constData());
    at = known ? close + 1 : close;
  }
  return expanded + text.mid(at);
}

}  // namespace meresszim
