// The .xlsx reader on any bytes (zip package and XML parts): it reads them or refuses them with a
// reason; what it reads is written back through the sheet's edit and as a new workbook, and both
// read again as the same table, the edit with the same texts.

#include "fuzz/fuzz_data_file.h"

namespace meresszim::fuzz {
namespace {

// With `keepsTexts` the origin is the file's own; a new workbook has the text cells blank.
void WriteAndReadAgain(const datafile::Loaded& read, const datafile::Origin& origin,
                       bool keepsTexts) {
  const datafile::Format& xlsx = datafile::XlsxFormat();
  datafile::Outcome<datafile::Encoded> encoded = xlsx.Encode(read.table, origin, true);
  if (!encoded.ok()) {
    // Only a name or a text longer than a cell holds is refused.
    if (encoded.failure().kind != StaFailure::BadArgument) __builtin_trap();
    return;
  }
  const std::string& bytes = encoded.value().bytes;
  const MemoryFile written(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  datafile::Outcome<datafile::Loaded> again = xlsx.Load(written.fd(), bytes.size());
  if (!again.ok() || !SameTable(read.table, again.value().table) ||
      (keepsTexts && !SameTexts(read, again.value()))) {
    __builtin_trap();
  }
}

}  // namespace
}  // namespace meresszim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace meresszim;
  const fuzz::MemoryFile input(data, size);
  datafile::Outcome<datafile::Loaded> loaded = datafile::XlsxFormat().Load(input.fd(), size);
  if (!loaded.ok()) {
    if (loaded.failure().message.empty()) __builtin_trap();
    return 0;
  }
  const datafile::Loaded& read = loaded.value();
  fuzz::WriteAndReadAgain(read, read.origin, true);
  fuzz::WriteAndReadAgain(read, datafile::Origin(), false);
  return 0;
}
