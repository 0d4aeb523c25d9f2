// The .sav and .dta readers on any bytes, the first byte choosing the format (even: .sav, odd:
// .dta): a file reads or is refused with a reason; what reads is written whole, or refused with
// a reason (a name the writer cannot hold), and reads back as the same table with the same texts.

#include "datafile/stats/file.h"
#include "fuzz/fuzz_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace meresszim;
  if (size == 0) return 0;
  const datafile::Format& format = data[0] % 2 == 0 ? datafile::SavFormat() : datafile::DtaFormat();
  const fuzz::MemoryFile input(data + 1, size - 1);
  datafile::Outcome<datafile::Loaded> loaded = format.Load(input.fd(), size - 1);
  if (!loaded.ok()) {
    if (loaded.failure().message.empty()) __builtin_trap();
    return 0;
  }
  const datafile::Loaded& read = loaded.value();
  datafile::Outcome<std::string> encoded =
      datafile::EncodedBytes(format, read.table, read.origin, true);
  if (!encoded.ok()) {
    if (encoded.failure().message.empty()) __builtin_trap();
    return 0;
  }
  const std::string& bytes = encoded.value();
  const fuzz::MemoryFile written(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  datafile::Outcome<datafile::Loaded> again = format.Load(written.fd(), bytes.size());
  if (!again.ok() || !fuzz::SameTable(read.table, again.value().table) ||
      !fuzz::SameTexts(read, again.value())) {
    __builtin_trap();
  }
  return 0;
}
