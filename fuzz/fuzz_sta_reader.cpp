// The .sta reader on any bytes: it reads them or refuses them with a reason, and what it reads
// survives a write and a second read. Half of the inputs are first resealed (their checksums and
// cell sum made to match), so that the fuzzer also reaches the checks behind the checksums: the
// counts against the file's length, the names, the slots' choice.

#include <algorithm>
#include <string>

#include "datafile/sta/checksum.h"
#include "datafile/sta/file.h"
#include "datafile/sta/format.h"
#include "fuzz/fuzz_data_file.h"

namespace {

namespace layout = meresszim::datafile::sta_format;
using meresszim::datafile::Crc32;

std::uint64_t Read(const std::string& bytes, std::size_t offset, int size) {
  std::uint64_t value = 0;
  for (int k = 0; k < size; ++k)
    value |= std::uint64_t{static_cast<unsigned char>(bytes[offset + k])} << (8 * k);
  return value;
}

void Write(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  for (int k = 0; k < size; ++k) bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

std::span<const unsigned char> Span(const std::string& bytes, std::size_t offset,
                                    std::size_t size) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()) + offset, size};
}

void Reseal(std::string& bytes) {
  if (bytes.size() < layout::kNamesOffset) return;
  const std::size_t vars = Read(bytes, layout::kVarCountOffset, 2);
  const std::size_t names =
      std::min(layout::kNameFieldSize * vars, bytes.size() - layout::kNamesOffset);
  Write(bytes, layout::kHeaderCrcOffset,
        Crc32(Span(bytes, layout::kNamesOffset, names),
              Crc32(Span(bytes, 0, layout::kHeaderCrcOffset))),
        4);
  const std::size_t cells = layout::kNamesOffset + names;
  for (std::size_t slot : layout::kSlotOffsets) {
    const std::uint64_t stored = Read(bytes, slot + layout::kSlotStored, 4);
    const std::size_t available = (bytes.size() - cells) / layout::kCellSize;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(stored * vars, available));
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < count; ++k) sum += Read(bytes, cells + k * layout::kCellSize, 8);
    Write(bytes, slot + layout::kSlotSum, sum, 8);
    Write(bytes, slot + layout::kSlotCrc, Crc32(Span(bytes, slot, layout::kSlotCrc)), 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) Reseal(bytes);
  meresszim::fuzz::ReadWriteRead(meresszim::datafile::StaFormat(),
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}
