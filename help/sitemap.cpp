#include "help/sitemap.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace meresszim {
namespace {

QString Attribute(const QString& attributes, const QString& name) {
  QRegularExpression pattern(
      QStringLiteral(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re").arg(name),
      QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatch match = pattern.match(attributes);
  if (!match.hasMatch()) return QString();
  for (int group = 1; group <= 3; ++group) {
    if (match.capturedStart(group) >= 0) {
      return QTextDocumentFragment::fromHtml(match.captured(group)).toPlainText();
    }
  }
  return QString();
}

class SitemapReader {
 public:
  std::vector<SitemapEntry> Read(const QString& html) {
    static const QRegularExpression kTag(
        QStringLiteral(R"(<\s*(/?)\s*(ul|object|param)\b([^>]*)>)"),
        QRegularExpression::CaseInsensitiveOption);
    levels_ = {&root_};
    QRegularExpressionMatchIterator tags = kTag.globalMatch(html);
    while (tags.hasNext()) {
      QRegularExpressionMatch tag = tags.next();
      bool closing = !tag.captured(1).isEmpty();
      QString name = tag.captured(2).toLower();
      if (name == QLatin1String("ul")) {
        closing ? CloseList() : OpenList();
      } else if (name == QLatin1String("object")) {
        closing ? EndEntry() : BeginEntry(tag.captured(3));
      } else if (!closing && entry_) {
        AddParam(tag.captured(3));
      }
    }
    return std::move(root_);
  }

 private:
  // A nested list belongs to the entry before it; a list before any entry adds no level.
  void OpenList() {
    std::vector<SitemapEntry>* current = levels_.back();
    levels_.push_back(current->empty() ? current : &current->back().children);
  }
  void CloseList() {
    if (levels_.size() > 1) levels_.pop_back();
  }
  void BeginEntry(const QString& attributes) {
    bool sitemap = Attribute(attributes, QStringLiteral("type"))
                       .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
    entry_ = sitemap ? std::optional<SitemapEntry>(SitemapEntry{}) : std::nullopt;
  }
  void AddParam(const QString& attributes) {
    QString name = Attribute(attributes, QStringLiteral("name"));
    QString value = Attribute(attributes, QStringLiteral("value"));
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && entry_->name.isEmpty()) {
      entry_->name = value;
    } else if (name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0) {
      entry_->locals.append(value);
    }
  }
  void EndEntry() {
    if (entry_) levels_.back()->push_back(std::move(*entry_));
    entry_.reset();
  }

  std::vector<SitemapEntry> root_;
  std::vector<std::vector<SitemapEntry>*> levels_;
  std::optional<SitemapEntry> entry_;
};

}  // namespace

std::vector<SitemapEntry> ParseSitemap(const QString& html) { return SitemapReader().Read(html); }

}  // namespace meresszim
