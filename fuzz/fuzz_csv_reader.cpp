// The .csv reader on any text: it reads it or refuses it with a reason, and what it reads
// survives a write and a second read.

#include "fuzz/fuzz_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  meresszim::fuzz::ReadWriteRead(meresszim::datafile::CsvFormat(), data, size);
  return 0;
}
