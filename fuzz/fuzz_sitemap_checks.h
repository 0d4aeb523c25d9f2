#pragma once
// Checks on a read contents or index list: no entry deeper than the limit.

#include "help/sitemap.h"

namespace meresszim::fuzz {

inline void CheckDepth(const std::vector<SitemapEntry>& entries, int depth = 1) {
  for (const SitemapEntry& entry : entries) {
    if (!entry.children.empty() && depth >= kMaxSitemapDepth) __builtin_trap();
    CheckDepth(entry.children, depth + 1);
  }
}

}  // namespace meresszim::fuzz
