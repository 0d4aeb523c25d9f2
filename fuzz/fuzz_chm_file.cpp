// A compiled help file of any bytes, opened as the viewer opens one: its contents and index
// lists read, its start topic (or first object) and a context number's topic looked up. It opens
// or is refused; either way nothing crashes and no input takes long or much memory (the limits
// are scripts/fuzz's).

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_memory_file.h"
#include "fuzz/fuzz_qt.h"
#include "fuzz/fuzz_sitemap_checks.h"
#include "help/chm_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  meresszim::fuzz::StartQtWithoutDisplay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace meresszim;
  const fuzz::MemoryFile input(data, size);
  std::unique_ptr<ChmFile> file = ChmFile::Open(QStringLiteral("/proc/self/fd/%1").arg(input.fd()));
  if (!file) return 0;
  for (const QString& list : {file->contentsFile(), file->indexFile()}) {
    if (std::optional<QByteArray> bytes = file->Read(list)) {
      fuzz::CheckDepth(ParseSitemap(DecodeHelpText(*bytes)));
    }
  }
  const QString topic =
      file->defaultTopic().isEmpty() ? file->objects().value(0) : file->defaultTopic();
  if (std::optional<QByteArray> bytes = file->Read(topic)) DecodeHelpText(*bytes);
  file->TopicForContext(10);
  return 0;
}
