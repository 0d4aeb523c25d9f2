// The .csv reader on any text (any separator, encoding, quoting, text cells): it reads it or
// refuses it with a reason; what it reads is written back byte for byte, and survives a write in
// each dialect, and one with a variable added, and a second read, text cells included.

#include "datafile/csv/file.h"
#include "datafile/csv_dialect.h"
#include "datafile/limits.h"
#include "fuzz/fuzz_data_file.h"

namespace meresszim::fuzz {
namespace {

// Each cell's text, or nothing for a cell that holds none. A text that another dialect reads as a
// number ("1,5" from a ',' file written with ';') may turn into that number.
bool SameTexts(const datafile::Loaded& read, const datafile::Loaded& again, bool sameDialect) {
  for (std::int32_t caseNo = 1; caseNo <= read.table.cases(); ++caseNo) {
    for (std::int32_t var = 1; var <= read.table.vars(); ++var) {
      const auto text = read.origin.Text(var, caseNo);
      const auto textAgain = again.origin.Text(var, caseNo);
      if (text != textAgain && (sameDialect || textAgain || !text)) return false;
    }
  }
  return true;
}

// The cells that held no text, and the names.
bool SameNumbers(const datafile::Loaded& read, const datafile::Loaded& again) {
  datafile::Table numbers = again.table;
  for (std::int32_t caseNo = 1; caseNo <= numbers.cases(); ++caseNo) {
    for (std::int32_t var = 1; var <= numbers.vars(); ++var) {
      if (read.origin.Text(var, caseNo)) numbers.Set(var, caseNo, datafile::BlankCell());
    }
  }
  return SameTable(read.table, numbers);
}

// The file's last character as its encoding stores it: a UTF-16 file (byte-order mark first) ends
// in a two-byte unit, whose last byte alone may look like a line end.
char32_t LastCodeUnit(const std::uint8_t* data, std::size_t size) {
  const bool utf16 = size >= 4 && size % 2 == 0 &&
                     ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
  if (!utf16) return data[size - 1];
  const bool littleEndian = data[0] == 0xFF;
  const std::uint8_t high = littleEndian ? data[size - 1] : data[size - 2];
  const std::uint8_t low = littleEndian ? data[size - 2] : data[size - 1];
  return static_cast<char32_t>(high << 8 | low);
}

// Writes the file as `origin` says and reads it back: the same table and texts.
void WriteAndReadAgain(const datafile::Loaded& read, const datafile::Origin& origin,
                       bool sameDialect) {
  const datafile::Format& csv = datafile::CsvFormat();
  datafile::Outcome<std::string> encoded = datafile::EncodedBytes(csv, read.table, origin, true);
  if (!encoded.ok()) return;  // a name that the file's encoding cannot write: refused, not lost
  const std::string& bytes = encoded.value();
  const MemoryFile written(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  datafile::Outcome<datafile::Loaded> again = csv.Load(written.fd(), bytes.size());
  if (!again.ok() || !SameNumbers(read, again.value()) ||
      !SameTexts(read, again.value(), sameDialect)) {
    __builtin_trap();
  }
}

// The series run's change: a variable added behind the others, with a value in every case. A file
// of one column gets a separator then; every field read must keep its reading.
void AddAVariableAndReadAgain(const datafile::Loaded& read) {
  datafile::Loaded added = read;
  const std::int32_t vars = added.table.vars();
  if (vars >= datafile::kMaxVars) return;
  added.table.AddVars(vars, 1);
  added.origin.AddVars(vars, 1);
  for (std::int32_t caseNo = 1; caseNo <= added.table.cases(); ++caseNo) {
    added.table.Set(vars + 1, caseNo, 0.5);
    added.origin.NoteCell(vars + 1, caseNo);
  }
  WriteAndReadAgain(added, added.origin, true);
}

}  // namespace
}  // namespace meresszim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace meresszim;
  const fuzz::MemoryFile input(data, size);
  const datafile::Format& csv = datafile::CsvFormat();
  datafile::Outcome<datafile::Loaded> loaded = csv.Load(input.fd(), size);
  if (!loaded.ok()) {
    if (loaded.failure().message.empty()) __builtin_trap();
    return 0;
  }
  const datafile::Loaded& read = loaded.value();
  datafile::Outcome<std::string> same = datafile::EncodedBytes(csv, read.table, read.origin, true);
  // A file of one variable or none gets a final line end.
  const char32_t last = fuzz::LastCodeUnit(data, size);
  const bool changesTheEnd = read.table.vars() <= 1 && last != '\n' && last != '\r';
  if (!same.ok() ||
      (!changesTheEnd && same.value() != std::string(reinterpret_cast<const char*>(data), size))) {
    __builtin_trap();
  }
  fuzz::WriteAndReadAgain(read, read.origin, true);
  fuzz::AddAVariableAndReadAgain(read);
  for (const datafile::CsvDialect& dialect :
       {datafile::CsvDialect{',', '.'}, datafile::CsvDialect{';', ','},
        datafile::CsvDialect{'\t', ','}}) {
    fuzz::WriteAndReadAgain(read, csv.Dialects()->InDialect(csv.SavedFrom(read.origin), dialect),
                            false);
  }
  return 0;
}
