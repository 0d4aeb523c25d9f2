// The .xlsx reader on any bytes (zip package and XML parts): it reads them or refuses them with a
// reason; what it reads is written back through the sheet's edit and as a new workbook, and both
// read again as the same table, the edit with the same texts. A series-like edit (a new column,
// new rows) keeps every part of the package but the calculation chain, and reads back with its
// texts. Whatever a rewrite writes, the reader reads: a rewrite refuses only a table that a
// sheet cannot hold, never one whose plan would not go forward. Bytes that are no zip package
// are the sheet's markup in a new workbook, so that the fuzzer's changes reach the sheet's XML
// and not only its compressed bytes.

#include <algorithm>

#include "datafile/xlsx/file.h"
#include "datafile/xlsx/workbook.h"
#include "datafile/xlsx/zip.h"
#include "fuzz/fuzz_data_file.h"

namespace meresszim::fuzz {
namespace {

std::vector<std::string> PartNames(std::string_view package) {
  datafile::Outcome<datafile::ZipPackage> opened = datafile::ZipPackage::Open(package);
  if (!opened.ok()) __builtin_trap();
  datafile::Outcome<std::vector<std::string>> names = opened.value().PartNames();
  if (!names.ok()) __builtin_trap();
  return names.value();
}

// The parts of the workbook read that its rewrite keeps: all but those its edits take out.
std::vector<std::string> KeptParts(std::string_view input, const datafile::Origin& origin) {
  const datafile::WorkbookRead& read = origin.Own<datafile::XlsxSource>()->read();
  std::vector<std::string> names = PartNames(input);
  std::erase_if(names, [&read](const std::string& name) {
    return std::any_of(read.recalculation.begin(), read.recalculation.end(),
                       [&name](const datafile::PartEdit& edit) {
                         return !edit.content && datafile::SamePartName(edit.name, name);
                       });
  });
  return names;
}

// Adds a filled column and two cases, the last with a value, and writes the workbook again.
void EditAndCompareParts(std::string_view input, const datafile::Loaded& read) {
  datafile::Table table = read.table;
  datafile::Origin origin = read.origin;
  const std::int32_t column = table.vars() + 1;
  table.AddVars(table.vars(), 1);
  origin.AddVars(column - 1, 1);
  table.SetName(column, "EREDMENY");
  origin.NoteName(column);
  origin.AddCases(table.cases(), 2);
  table.AddCases(table.cases(), 2);
  table.Set(column, table.cases(), 0.5);
  origin.NoteCell(column, table.cases());
  datafile::Outcome<std::string> encoded =
      datafile::EncodedBytes(datafile::XlsxFormat(), table, origin, true);
  if (!encoded.ok()) {
    if (encoded.failure().kind != StaFailure::BadArgument) __builtin_trap();
    return;
  }
  if (PartNames(encoded.value()) != KeptParts(input, read.origin)) __builtin_trap();
  const std::string& bytes = encoded.value();
  const MemoryFile written(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  datafile::Outcome<datafile::Loaded> again =
      datafile::XlsxFormat().Load(written.fd(), bytes.size());
  if (!again.ok() || !SameTable(table, again.value().table) || !SameTexts(read, again.value())) {
    __builtin_trap();
  }
}

// With `keepsTexts` the origin is the file's own; a new workbook has the text cells blank.
void WriteAndReadAgain(const datafile::Loaded& read, const datafile::Origin& origin,
                       bool keepsTexts) {
  const datafile::Format& xlsx = datafile::XlsxFormat();
  datafile::Outcome<std::string> encoded = datafile::EncodedBytes(xlsx, read.table, origin, true);
  if (!encoded.ok()) {
    // Only a name or a text longer than a cell holds is refused.
    if (encoded.failure().kind != StaFailure::BadArgument) __builtin_trap();
    return;
  }
  const std::string& bytes = encoded.value();
  const MemoryFile written(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  datafile::Outcome<datafile::Loaded> again = xlsx.Load(written.fd(), bytes.size());
  if (!again.ok() || !SameTable(read.table, again.value().table) ||
      (keepsTexts && !SameTexts(read, again.value()))) {
    __builtin_trap();
  }
}

// The input as a workbook: a zip package as it stands, anything else as the markup of the sheet
// of a new workbook.
std::string Workbook(std::string_view input) {
  if (input.starts_with("PK")) return std::string(input);
  datafile::Outcome<std::string> empty = datafile::EmptyWorkbook();
  if (!empty.ok()) __builtin_trap();
  datafile::Outcome<std::string> packed =
      datafile::RepackZip(empty.value(), "xl/worksheets/sheet1.xml", input);
  if (!packed.ok()) __builtin_trap();
  return packed.value();
}

}  // namespace
}  // namespace meresszim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace meresszim;
  const std::string bytes =
      fuzz::Workbook(std::string_view(reinterpret_cast<const char*>(data), size));
  const fuzz::MemoryFile input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  datafile::Outcome<datafile::Loaded> loaded =
      datafile::XlsxFormat().Load(input.fd(), bytes.size());
  if (!loaded.ok()) {
    if (loaded.failure().message.empty()) __builtin_trap();
    return 0;
  }
  const datafile::Loaded& read = loaded.value();
  fuzz::WriteAndReadAgain(read, read.origin, true);
  fuzz::WriteAndReadAgain(read, datafile::Origin(), false);
  fuzz::EditAndCompareParts(bytes, read);
  return 0;
}
