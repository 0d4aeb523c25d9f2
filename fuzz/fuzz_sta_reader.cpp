// The .sta reader on any bytes: it reads them or refuses them with a reason, and what it reads
// survives a write and a second read.

#include "fuzz/fuzz_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  meresszim::fuzz::ReadWriteRead(meresszim::datafile::StaFormat(), data, size);
  return 0;
}
