#include "help/sitemap.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace meresszim {
namespace {

QRegularExpression AttributePattern(const char* name) {
  return QRegularExpression(
      QStringLiteral(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re")
          .arg(QLatin1String(name)),
      QRegularExpression::CaseInsensitiveOption);
}

// Whether QString::simplified() would leave the text as it is, found without copying it.
bool Simplified(QStringView text) {
  for (qsizetype k = 0; k < text.size(); ++k) {
    if (!text[k].isSpace()) continue;
    if (k == 0 || k + 1 == text.size() || text[k] != u' ' || text[k + 1].isSpace()) return false;
  }
  return true;
}

// An attribute's value with its character references resolved. Plain values skip the HTML
// reader, which costs far more than the match.
QString Attribute(const QString& attributes, const QRegularExpression& pattern) {
  QRegularExpressionMatch match = pattern.match(attributes);
  if (!match.hasMatch()) return QString();
  for (int group = 1; group <= 3; ++group) {
    if (match.capturedStart(group) < 0) continue;
    QString value = match.captured(group);
    bool plain =
        !value.contains(QLatin1Char('&')) && !value.contains(QLatin1Char('<')) && Simplified(value);
    return plain ? value : QTextDocumentFragment::fromHtml(value).toPlainText();
  }
  return QString();
}

class SitemapReader {
 public:
  std::vector<SitemapEntry> Read(const QString& html) {
    static const QRegularExpression kTag(
        QStringLiteral(R"(<\s*(/?)\s*(ul|object|param)\b([^>]*)>)"),
        QRegularExpression::CaseInsensitiveOption);
    levels_ = {Level{&root_, 1}};
    QRegularExpressionMatchIterator tags = kTag.globalMatch(html);
    while (tags.hasNext()) {
      QRegularExpressionMatch tag = tags.next();
      bool closing = tag.capturedLength(1) != 0;
      QStringView name = tag.capturedView(2);
      if (name.compare(QLatin1String("ul"), Qt::CaseInsensitive) == 0) {
        closing ? CloseList() : OpenList();
      } else if (name.compare(QLatin1String("object"), Qt::CaseInsensitive) == 0) {
        closing ? EndEntry() : BeginEntry(tag.captured(3));
      } else if (!closing && entry_) {
        AddParam(tag.captured(3));
      }
    }
    return std::move(root_);
  }

 private:
  // A nested list belongs to the entry before it; a list before any entry, or inside an entry
  // of the deepest level allowed, adds no level.
  void OpenList() {
    const Level current = levels_.back();
    bool nests = !current.entries->empty() && current.depth < kMaxSitemapDepth;
    levels_.push_back(nests ? Level{&current.entries->back().children, current.depth + 1}
                            : current);
  }
  void CloseList() {
    if (levels_.size() > 1) levels_.pop_back();
  }
  void BeginEntry(const QString& attributes) {
    static const QRegularExpression kType = AttributePattern("type");
    bool sitemap =
        Attribute(attributes, kType).compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) ==
        0;
    entry_ = sitemap ? std::optional<SitemapEntry>(SitemapEntry{}) : std::nullopt;
  }
  void AddParam(const QString& attributes) {
    static const QRegularExpression kName = AttributePattern("name");
    static const QRegularExpression kValue = AttributePattern("value");
    QString name = Attribute(attributes, kName);
    QString value = Attribute(attributes, kValue);
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && entry_->name.isEmpty()) {
      entry_->name = value;
    } else if (name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0) {
      entry_->locals.append(value);
    }
  }
  void EndEntry() {
    if (entry_) levels_.back().entries->push_back(std::move(*entry_));
    entry_.reset();
  }

  std::vector<SitemapEntry> root_;
  // The open lists, innermost last, each with the depth of its entries (the outermost: 1).
  struct Level {
    std::vector<SitemapEntry>* entries;
    int depth;
  };
  std::vector<Level> levels_;
  std::optional<SitemapEntry> entry_;
};

}  // namespace

std::vector<SitemapEntry> ParseSitemap(const QString& html) { return SitemapReader().Read(html); }

}  // namespace meresszim
