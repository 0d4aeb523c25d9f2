#pragma once
// A compiled help file (.chm) opened for reading through chmlib: its objects (topics, images,
// contents and index files, popup texts), its title and default topic, and its map from
// context numbers to topics. Object paths are given with or without the leading "/".
// Sizes come from the file; an object larger than kMaxObjectBytes is not read, and a file whose
// directory claims more chunks than the file holds is not opened.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

struct chmFile;

namespace meresszim {

class ChmFile {
 public:
  // Larger than any topic, contents or index file of a real help file by far; enough for a
  // contents file of 300,000 nested entries.
  static constexpr qint64 kMaxObjectBytes = 16 * 1024 * 1024;

  // Nothing when the file cannot be opened as a compiled help file; then reason, when given,
  // receives why, when the file is damaged.
  static std::unique_ptr<ChmFile> Open(const QString& path, QString* reason = nullptr);
  ~ChmFile();
  ChmFile(const ChmFile&) = delete;
  ChmFile& operator=(const ChmFile&) = delete;

  const QString& path() const { return path_; }
  const QString& title() const { return title_; }
  // The object path of the topic shown when none is asked for ("/Sugo.htm").
  const QString& defaultTopic() const { return defaultTopic_; }
  const QString& contentsFile() const { return contentsFile_; }
  const QString& indexFile() const { return indexFile_; }
  // Every ordinary object of the file ("/a.htm", "/img/b.png"), in the file's order.
  const QStringList& objects() const { return objects_; }

  bool Contains(const QString& objectPath) const;
  std::optional<QByteArray> Read(const QString& objectPath) const;
  // The length the file gives for an object it holds.
  std::optional<qint64> Length(const QString& objectPath) const;
  // The topic that a context number is mapped to, when the file maps it to one it holds.
  std::optional<QString> TopicForContext(std::int32_t context) const;

  // "/" followed by the path with "." and ".." resolved.
  static QString ObjectPath(const QString& path);

 private:
  ChmFile(chmFile* handle, QString path, std::uint64_t decompressibleBytes);
  void ReadSystemRecords();
  QString FirstObjectEndingWith(const QString& extension) const;

  chmFile* handle_;
  QString path_;
  // How far into the compressed section objects can be read.
  std::uint64_t decompressibleBytes_;
  QString title_;
  QString defaultTopic_;
  QString contentsFile_;
  QString indexFile_;
  QStringList objects_;
};

// Text of a help-file object: decoded by its own charset declaration, else as UTF-8.
QString DecodeHelpText(const QByteArray& bytes);

}  // namespace meresszim
