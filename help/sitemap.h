#pragma once
// The contents (.hhc) and index (.hhk) files of a help file: HTML lists whose items are
// <OBJECT type="text/sitemap"> with <param name="Name"> and <param name="Local"> values.
// The reader is lenient: unknown tags are skipped, unbalanced lists close where the text ends.
// Lists nested deeper than kMaxSitemapDepth add no further level: their entries join the
// deepest level allowed, so that a hostile file stays usable and nothing that walks the tree
// (freeing it included) recurses deeper than that.

#include <QString>
#include <QStringList>
#include <vector>

namespace meresszim {

inline constexpr int kMaxSitemapDepth = 64;

struct SitemapEntry {
  QString name;
  QStringList locals;  // topics of the entry, in the order given
  std::vector<SitemapEntry> children;
};

std::vector<SitemapEntry> ParseSitemap(const QString& html);

}  // namespace meresszim
