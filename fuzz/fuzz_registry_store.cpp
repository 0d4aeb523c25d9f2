// The registry store's hive file reader on any bytes: it reads them or finds them unreadable,
// and what it reads is written back and read again the same.

#include <cstddef>
#include <cstdint>

#include "help/registry_store.h"

namespace {

bool Same(const meresszim::HiveContent& a, const meresszim::HiveContent& b) {
  auto sameValue = [](const meresszim::RegistryValue& x, const meresszim::RegistryValue& y) {
    return x.name == y.name && x.type == y.type && x.data == y.data;
  };
  auto sameKey = [&](const meresszim::RegistryKey& x, const meresszim::RegistryKey& y) {
    return x.path == y.path && std::equal(x.values.begin(), x.values.end(), y.values.begin(),
                                          y.values.end(), sameValue);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameKey);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<meresszim::HiveContent> hive = meresszim::ParseHive(bytes);
  if (!hive) return 0;
  const std::optional<meresszim::HiveContent> again =
      meresszim::ParseHive(meresszim::HiveBytes(*hive));
  if (!again || !Same(*hive, *again)) __builtin_trap();
  return 0;
}
