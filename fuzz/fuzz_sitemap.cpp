// The contents and index reader on any text: no entry deeper than the limit, and the same list
// when the text is read twice.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_qt.h"
#include "fuzz/fuzz_sitemap_checks.h"

namespace {

bool Same(const std::vector<meresszim::SitemapEntry>& a,
          const std::vector<meresszim::SitemapEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].name != b[k].name || a[k].locals != b[k].locals || !Same(a[k].children, b[k].children))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  meresszim::fuzz::StartQtWithoutDisplay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::vector<meresszim::SitemapEntry> first = meresszim::ParseSitemap(text);
  meresszim::fuzz::CheckDepth(first);
  if (!Same(first, meresszim::ParseSitemap(text))) __builtin_trap();
  return 0;
}
