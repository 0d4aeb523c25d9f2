#include "help/sitemap.h"

#include <QTextDocumentFragment>
#include <optional>

namespace meresszim {
namespace {

// The tags the reader acts on. A hand-written scanner rather than a regular expression: the
// fuzzing of this reader runs millions of inputs, and the expression's matches cost most of it.
struct Tag {
  bool closing = false;
  QLatin1StringView name;
  QStringView attributes;  // the text between the name and the closing '>'
};

// Markup's own spaces and word characters are ASCII ones.
bool IsMarkupSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool IsWordCharacter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

qsizetype SkipSpaces(QStringView text, qsizetype at) {
  while (at < text.size() && IsMarkupSpace(text[at])) ++at;
  return at;
}

// The name among `names` that `text` holds at `at` as a whole word, in any case.
std::optional<QLatin1StringView> NameAt(QStringView text, qsizetype at,
                                        std::initializer_list<QLatin1StringView> names) {
  for (QLatin1StringView name : names) {
    qsizetype end = at + name.size();
    if (end > text.size() || text.sliced(at, name.size()).compare(name, Qt::CaseInsensitive) != 0)
      continue;
    if (end == text.size() || !IsWordCharacter(text[end])) return name;
  }
  return std::nullopt;
}

// The next <ul>, <object> or <param> tag, or their closing forms, at or after `at`, which moves
// behind it. Text that only looks like the start of one is skipped.
std::optional<Tag> NextTag(QStringView html, qsizetype& at) {
  static const std::initializer_list<QLatin1StringView> kNames = {
      QLatin1StringView("ul"), QLatin1StringView("object"), QLatin1StringView("param")};
  for (; (at = html.indexOf(u'<', at)) >= 0; ++at) {
    Tag tag;
    qsizetype k = SkipSpaces(html, at + 1);
    if (k < html.size() && html[k] == u'/') {
      tag.closing = true;
      k = SkipSpaces(html, k + 1);
    }
    std::optional<QLatin1StringView> name = NameAt(html, k, kNames);
    if (!name) continue;
    const qsizetype from = k + name->size();
    const qsizetype end = html.indexOf(u'>', from);
    if (end < 0) break;  // no later tag can be closed either
    tag.name = *name;
    tag.attributes = html.sliced(from, end - from);
    at = end + 1;
    return tag;
  }
  at = html.size();
  return std::nullopt;
}

// The value of attribute `name`: "quoted", 'quoted' or bare up to a space. A quote that is never
// closed starts a bare value.
std::optional<QStringView> RawAttribute(QStringView attributes, QLatin1StringView name) {
  for (qsizetype k = 0; (k = attributes.indexOf(name, k, Qt::CaseInsensitive)) >= 0; ++k) {
    if (k > 0 && !IsMarkupSpace(attributes[k - 1])) continue;
    qsizetype at = SkipSpaces(attributes, k + name.size());
    if (at == attributes.size() || attributes[at] != u'=') continue;
    at = SkipSpaces(attributes, at + 1);
    if (at == attributes.size()) continue;
    const QChar quote = attributes[at];
    if (quote == u'"' || quote == u'\'') {
      qsizetype close = attributes.indexOf(quote, at + 1);
      if (close >= 0) return attributes.sliced(at + 1, close - at - 1);
    }
    qsizetype end = at;
    while (end < attributes.size() && !IsMarkupSpace(attributes[end])) ++end;
    return attributes.sliced(at, end - at);
  }
  return std::nullopt;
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
// reader, which costs far more than finding them.
QString Attribute(QStringView attributes, const char* name) {
  std::optional<QStringView> value = RawAttribute(attributes, QLatin1StringView(name));
  if (!value) return QString();
  bool plain = !value->contains(u'&') && !value->contains(u'<') && Simplified(*value);
  return plain ? value->toString()
               : QTextDocumentFragment::fromHtml(value->toString()).toPlainText();
}

class SitemapReader {
 public:
  std::vector<SitemapEntry> Read(const QString& html) {
    levels_ = {Level{&root_, 1}};
    qsizetype at = 0;
    while (std::optional<Tag> tag = NextTag(html, at)) {
      if (tag->name == QLatin1StringView("ul")) {
        tag->closing ? CloseList() : OpenList();
      } else if (tag->name == QLatin1StringView("object")) {
        tag->closing ? EndEntry() : BeginEntry(tag->attributes);
      } else if (!tag->closing && entry_) {
        AddParam(tag->attributes);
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
  void BeginEntry(QStringView attributes) {
    bool sitemap =
        Attribute(attributes, "type").compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) ==
        0;
    entry_ = sitemap ? std::optional<SitemapEntry>(SitemapEntry{}) : std::nullopt;
  }
  void AddParam(QStringView attributes) {
    QString name = Attribute(attributes, "name");
    QString value = Attribute(attributes, "value");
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
