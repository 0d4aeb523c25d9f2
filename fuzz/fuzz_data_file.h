#pragma once
// One fuzz step for a data-file format: read the input as a file of that format; when it reads,
// write it whole and read that back, which must give the same table.

#include <bit>
#include <cstring>

#include "datafile/format.h"
#include "fuzz/fuzz_memory_file.h"

namespace meresszim::fuzz {

inline bool SameTable(const datafile::Table& a, const datafile::Table& b) {
  if (a.vars() != b.vars() || a.cases() != b.cases()) return false;
  for (std::int32_t var = 1; var <= a.vars(); ++var) {
    if (a.Name(var) != b.Name(var)) return false;
  }
  const auto left = a.Cases(1, a.cases());
  const auto right = b.Cases(1, b.cases());
  for (std::size_t k = 0; k < left.size(); ++k) {
    const bool bothBlank = datafile::IsBlankCell(left[k]) && datafile::IsBlankCell(right[k]);
    if (!bothBlank &&
        std::bit_cast<std::uint64_t>(left[k]) != std::bit_cast<std::uint64_t>(right[k])) {
      return false;
    }
  }
  return true;
}

// Whether every cell holds the same text, or none, in both.
inline bool SameTexts(const datafile::Loaded& read, const datafile::Loaded& again) {
  for (std::int32_t caseNo = 1; caseNo <= read.table.cases(); ++caseNo) {
    for (std::int32_t var = 1; var <= read.table.vars(); ++var) {
      if (read.origin.Text(var, caseNo) != again.origin.Text(var, caseNo)) return false;
    }
  }
  return true;
}

inline void ReadWriteRead(const datafile::Format& format, const std::uint8_t* data,
                          std::size_t size) {
  const MemoryFile input(data, size);
  datafile::Outcome<datafile::Loaded> loaded = format.Load(input.fd(), size);
  if (!loaded.ok()) {
    if (loaded.failure().message.empty()) __builtin_trap();
    return;
  }
  const datafile::Table& table = loaded.value().table;
  datafile::Outcome<std::string> encoded =
      datafile::EncodedBytes(format, table, loaded.value().origin, true);
  if (!encoded.ok()) __builtin_trap();
  const std::string& bytes = encoded.value();
  const MemoryFile written(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  datafile::Outcome<datafile::Loaded> again = format.Load(written.fd(), bytes.size());
  if (!again.ok() || !SameTable(table, again.value().table)) __builtin_trap();
}

}  // namespace meresszim::fuzz
