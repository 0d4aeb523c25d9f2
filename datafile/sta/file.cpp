// The .sta format: layout in datafile/sta/format.h and docs/data-file-format.md.

#include "datafile/sta/file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "datafile/file_ops.h"
#include "datafile/format.h"
#include "datafile/sta/checksum.h"
#include "datafile/sta/format.h"

namespace meresszim::datafile {
namespace {

namespace layout = sta_format;

static_assert(std::endian::native == std::endian::little,
              "cells are copied between memory and file as they are");

using Bytes = std::span<const unsigned char>;

// Writes the lowest byte first, so a 16-bit 0x0102 becomes 02 01. The type of the argument decides
// how many bytes are written, which makes it part of the format; callers cast where it matters.
// The string must already reach past the last byte.
template <typename T>
void Put(std::string& bytes, std::size_t offset, T value) {
  for (std::size_t k = 0; k < sizeof(T); ++k) {
    bytes[offset + k] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * k)) & 0xFF);
  }
}

// The inverse of Put; the caller names the type and has made sure that the bytes are there.
template <typename T>
T Get(Bytes bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < sizeof(T); ++k) value |= std::uint64_t{bytes[offset + k]} << (8 * k);
  return static_cast<T>(value);
}

Bytes AsBytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The names follow the fixed part of the header, one field for each variable, and the cells follow
// the names. Adding a variable therefore moves every cell.
std::uint64_t CasesOffset(std::int32_t vars) {
  return layout::kNamesOffset + layout::kNameFieldSize * static_cast<std::uint64_t>(vars);
}

// Cells lie case by case. With 3 variables and 8-byte cells, case 5 starts 4 * 24 = 96 bytes after
// the first. The number after the last case gives the end of the cells.
std::uint64_t CaseOffset(std::int32_t vars, std::int32_t caseNo) {
  return CasesOffset(vars) + layout::kCellSize * static_cast<std::uint64_t>(vars) *
                                 static_cast<std::uint64_t>(caseNo - 1);
}

std::string_view CellBytes(std::span<const double> cells) {
  return {reinterpret_cast<const char*>(cells.data()), cells.size_bytes()};
}

// A commit record. The header has room for two, and the valid one with the higher sequence number
// describes the file.
struct Slot {
  std::uint64_t sequence = 0;
  // All cases of the table, including blank ones at its end.
  std::uint32_t cases = 0;
  // How many cases from the first on are read from the file. The ones behind them, up to `cases`,
  // are blank whatever bytes lie in their place.
  std::uint32_t stored = 0;
  // The sum from ScanCells over the stored cases only.
  std::uint64_t sum = 0;
};

std::string EncodeSlot(const Slot& slot) {
  std::string bytes(layout::kSlotSize, '\0');
  Put(bytes, layout::kSlotSequence, slot.sequence);
  Put(bytes, layout::kSlotCases, slot.cases);
  Put(bytes, layout::kSlotStored, slot.stored);
  Put(bytes, layout::kSlotSum, slot.sum);
  // Comes last, because it covers all the fields before it.
  Put(bytes, layout::kSlotCrc, Crc32(AsBytes(bytes).first(layout::kSlotCrc)));
  return bytes;
}

// A slot that was only partly written fails its CRC and gives nothing, which lets CurrentSlot fall
// back on the other one.
std::optional<Slot> DecodeSlot(Bytes bytes) {
  if (Get<std::uint32_t>(bytes, layout::kSlotCrc) != Crc32(bytes.first(layout::kSlotCrc))) {
    return std::nullopt;
  }
  return Slot{Get<std::uint64_t>(bytes, layout::kSlotSequence),
              Get<std::uint32_t>(bytes, layout::kSlotCases),
              Get<std::uint32_t>(bytes, layout::kSlotStored),
              Get<std::uint64_t>(bytes, layout::kSlotSum)};
}

// Covers the fixed fields before the CRC itself, then the names. The commit slots must stay out of
// it: AppendCases rewrites a slot and leaves this CRC as it is.
std::uint32_t HeaderCrc(Bytes fixed, Bytes names) {
  return Crc32(names, Crc32(fixed.first(layout::kHeaderCrcOffset)));
}

// Names and the fixed header of a file with `vars` variables.
struct Header {
  std::int32_t vars = 0;
  std::vector<std::string> names;
};

Outcome<Header> ReadHeader(int fd, Bytes fixed, std::uint64_t length) {
  const auto version = Get<std::uint16_t>(fixed, layout::kVersionOffset);
  if (version != layout::kVersion) {
    return NotDataFile("a formátum " + std::to_string(version) +
                       ". változatát a program nem ismeri");
  }
  Header header;
  header.vars = Get<std::uint16_t>(fixed, layout::kVarCountOffset);
  // The count has to be checked before the CRC can be, because it gives the size of the name area
  // that the CRC covers. These two tests keep a damaged count from causing a read past the end of
  // the file.
  if (header.vars > kMaxVars) return NotDataFile("hibás a változók száma");
  if (length < CasesOffset(header.vars)) return NotDataFile("a fájl rövidebb, mint a fejléce");
  std::string area(layout::kNameFieldSize * static_cast<std::size_t>(header.vars), '\0');
  if (MaybeFailure failed = ReadExactly(fd, area.data(), area.size(), layout::kNamesOffset)) {
    return *failed;
  }
  if (Get<std::uint32_t>(fixed, layout::kHeaderCrcOffset) != HeaderCrc(fixed, AsBytes(area))) {
    return NotDataFile("a fejléc sérült");
  }
  // A field is a name followed by NULs up to its end. One without a NUL, or with another byte
  // after the first NUL, is refused, so each name has exactly one stored form.
  for (std::size_t at = 0; at < area.size(); at += layout::kNameFieldSize) {
    const std::string_view field(area.data() + at, layout::kNameFieldSize);
    const auto end = field.find('\0');
    if (end == std::string_view::npos ||
        field.find_first_not_of('\0', end) != std::string_view::npos) {
      return NotDataFile("hibás változónév a fejlécben");
    }
    header.names.emplace_back(field.substr(0, end));
  }
  return header;
}

// The valid slot with the higher sequence number; `index` tells which one it is.
Outcome<Slot> CurrentSlot(Bytes fixed, std::size_t& index) {
  std::optional<Slot> current;
  for (std::size_t k = 0; k < layout::kSlotOffsets.size(); ++k) {
    const auto slot = DecodeSlot(fixed.subspan(layout::kSlotOffsets[k], layout::kSlotSize));
    // With sequences 7 and 8 the second is current; if 8 is damaged, 7 is used and the file reads
    // as it was one commit earlier. `index` is set along with the slot, since the next commit must
    // go to the other one.
    if (slot && (!current || slot->sequence > current->sequence)) {
      current = slot;
      index = k;
    }
  }
  if (!current) return NotDataFile("a fejléc sérült");
  // Checked before the counts are cast to signed numbers or used as sizes. A slot that passed its
  // CRC but fails here refuses the file; the other slot is not tried.
  if (current->cases > static_cast<std::uint32_t>(kMaxCases) || current->stored > current->cases) {
    return NotDataFile("hibás az esetek száma");
  }
  return *current;
}

// Reads the stored cells piece by piece and checks each piece while it is still in the cache.
Outcome<CellScan> ReadAndScan(int fd, std::span<double> stored, std::uint64_t offset) {
  constexpr std::size_t kPieceCells = std::size_t{1} << 16;
  CellScan total;
  for (std::size_t at = 0; at < stored.size(); at += kPieceCells) {
    const auto piece = stored.subspan(at, std::min(kPieceCells, stored.size() - at));
    if (MaybeFailure failed =
            ReadExactly(fd, piece.data(), piece.size_bytes(), offset + at * layout::kCellSize)) {
      return *failed;
    }
    const CellScan scan = ScanCells(piece);
    // The sum wraps around, so adding up the pieces gives the same result as one pass over all
    // cells.
    total.sum += scan.sum;
    total.hasInfinity = total.hasInfinity || scan.hasInfinity;
  }
  return total;
}

Outcome<Cells> ReadCells(int fd, std::int32_t vars, const Slot& slot, std::uint64_t length) {
  const std::uint64_t cells = static_cast<std::uint64_t>(vars) * slot.cases;
  // Blank cases at the end count too, because Encode and AppendCases write their cells as well.
  if (length < CasesOffset(vars) + layout::kCellSize * cells) {
    return NotDataFile("a fájl rövidebb, mint amennyi esetet a fejléce jelez");
  }
  if (cells > kMaxCells) return TooMuchData();
  const std::size_t storedCells = static_cast<std::size_t>(vars) * slot.stored;
  Cells values;
  // Room for all cells at once, so that the second resize does not move the first part.
  values.reserve(cells);
  values.resize(storedCells);
  // Cases behind the stored ones are filled in here and not read. Their place in the file may hold
  // cells from a logging that stopped before its slot was written, and those were never committed.
  values.resize(cells, BlankCell());
  Outcome<CellScan> scan = ReadAndScan(fd, std::span(values).first(storedCells), CasesOffset(vars));
  if (!scan.ok()) return scan.failure();
  if (scan.value().sum != slot.sum) return NotDataFile("az adatok ellenőrzőösszege nem egyezik");
  if (scan.value().hasInfinity) return NotDataFile("végtelen érték áll egy cellában");
  return values;
}

// Names longer than a name field holds are refused, all of them named: cut, a name would lose
// its meaning, and two names could become one.
MaybeFailure RefuseLongNames(const Table& table) {
  std::string names;
  for (std::int32_t var = 1; var <= table.vars(); ++var) {
    if (table.Name(var).size() <= kMaxNameLength) continue;
    names += (names.empty() ? "„" : ", „") + table.Name(var) + "”";
  }
  if (names.empty()) return std::nullopt;
  return BadArgument(
      "A .sta fájl legfeljebb 9 bájtos változóneveket tud tárolni (egy ékezetes "
      "betű 2 bájt), ezek a nevek hosszabbak: " +
      names + ". Ezért a fájl nem készült el.");
}

// The state of a file whose current commit slot is `slot`, the `index`th.
DiskState DiskStateOf(const Slot& slot, std::size_t index, std::uint64_t length);

// Logging writes the new cases behind the committed ones, then the slot that was not current.
class StaAppender final : public Appender {
 public:
  StaAppender(const Slot& slot, std::size_t index) : slot_(slot), index_(index) {}

  // Precondition: the cases up to disk.stored are unchanged since the last commit, because they
  // are neither written nor summed again. The appender itself stays as it is; the returned
  // DiskState carries a new one for the next commit.
  Outcome<DiskState> AppendCases(int fd, const Table& table, const Origin&, const DiskState& disk,
                                 bool) const override {
    const std::int32_t vars = table.vars();
    // Starts behind the stored cases, not behind the last case. With 10 cases of which 9 are
    // stored, filling case 10 and adding a blank case 11 writes 10 and 11; the current slot does
    // not count either as stored, so it stays true during the write.
    const std::int32_t first = disk.stored + 1;
    const auto cells = table.Cases(first, table.cases());
    if (!cells.empty()) {
      if (MaybeFailure failed = WriteExactly(fd, CellBytes(cells), CaseOffset(vars, first)))
        return *failed;
      // The cells must be on disk before the slot that counts them. In the other order a crash
      // could leave a valid slot whose sum does not match the cells.
      if (MaybeFailure failed = SyncData(fd)) return *failed;
    }
    const std::int32_t stored = table.LastFilledCase(disk.stored);
    // Only the newly stored cells are scanned and added to the old sum, so the work does not grow
    // with the cases already in the file.
    const Slot slot{slot_.sequence + 1, static_cast<std::uint32_t>(table.cases()),
                    static_cast<std::uint32_t>(stored),
                    slot_.sum + ScanCells(table.Cases(first, stored)).sum};
    // Turns 0 into 1 and 1 into 0. A write that breaks off damages only the older record, and the
    // current one still describes the file.
    const std::size_t index = 1 - index_;
    if (MaybeFailure failed = WriteExactly(fd, EncodeSlot(slot), layout::kSlotOffsets[index]))
      return *failed;
    if (MaybeFailure failed = SyncData(fd)) return *failed;
    const std::uint64_t end = CaseOffset(vars, first) + cells.size_bytes();
    // The file may already reach further than the cells written now, and writing in place does not
    // shorten it.
    return DiskStateOf(slot, index, std::max(disk.length, end));
  }

 private:
  Slot slot_;          // the current commit slot
  std::size_t index_;  // and which of the two it is
};

// Defined after StaAppender because it makes one, and declared before it because AppendCases calls
// it.
DiskState DiskStateOf(const Slot& slot, std::size_t index, std::uint64_t length) {
  return {static_cast<std::int32_t>(slot.stored), length,
          std::make_shared<const StaAppender>(slot, index)};
}

class StaFileFormat final : public Format {
 public:
  Outcome<Loaded> Load(int fd, std::uint64_t length) const override {
    std::array<unsigned char, layout::kNamesOffset> fixed{};
    const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(length, fixed.size()));
    if (MaybeFailure failed = ReadExactly(fd, fixed.data(), available, 0)) return *failed;
    // The magic is tested before the length, so a short file of another kind is reported as an
    // unknown format, and only one that starts as a .sta file is reported as cut off.
    if (available < layout::kMagic.size() ||
        !std::equal(layout::kMagic.begin(), layout::kMagic.end(), fixed.begin())) {
      return NotDataFile("ismeretlen fájlformátum");
    }
    if (available < fixed.size()) return NotDataFile("a fájl rövidebb, mint a fejléce");
    Outcome<Header> header = ReadHeader(fd, fixed, length);
    if (!header.ok()) return header.failure();
    std::size_t index = 0;
    Outcome<Slot> slot = CurrentSlot(fixed, index);
    if (!slot.ok()) return slot.failure();
    const std::int32_t vars = header.value().vars;
    Outcome<Cells> cells = ReadCells(fd, vars, slot.value(), length);
    if (!cells.ok()) return cells.failure();
    // The slot and its index go into the DiskState, so that the first append continues from the
    // sequence number and sum just read.
    return Loaded{Table(std::move(header.value().names),
                        static_cast<std::int32_t>(slot.value().cases), std::move(cells.value())),
                  DiskStateOf(slot.value(), index, length), Origin()};
  }

  // Neither AppendCases nor Encode uses its Origin, so an empty one serves for new, loaded and
  // saved files alike.
  Origin Fresh() const override { return Origin(); }
  Origin SavedFrom(const Origin&) const override { return Origin(); }

  Outcome<DiskState> Encode(const Table& table, const Origin&, bool,
                            const FileSink& sink) const override {
    // Comes before anything is built, so a refused table never reaches the sink, and the copy of
    // the names below cuts none of them.
    if (MaybeFailure refused = RefuseLongNames(table)) return *refused;
    const std::int32_t vars = table.vars();
    const auto allCells = CellBytes(table.Cases(1, table.cases()));
    // Starts out all NUL, which already gives the padding after each name that ReadHeader insists
    // on.
    std::string bytes(CasesOffset(vars), '\0');
    std::copy(layout::kMagic.begin(), layout::kMagic.end(), bytes.begin());
    Put(bytes, layout::kVersionOffset, layout::kVersion);
    Put(bytes, layout::kVarCountOffset, static_cast<std::uint16_t>(vars));
    for (std::int32_t var = 1; var <= vars; ++var) {
      table.Name(var).copy(bytes.data() + layout::kNamesOffset + layout::kNameFieldSize * (var - 1),
                           kMaxNameLength);
    }
    const Bytes header = AsBytes(bytes);
    // The version, the variable count and the names must be in place by now, since the CRC covers
    // them. `header` is a view into `bytes`, so nothing may change the string's size between the
    // two lines.
    Put(bytes, layout::kHeaderCrcOffset, HeaderCrc(header, header.subspan(layout::kNamesOffset)));
    // Blank cases at the end are left out of the stored count and the sum, although their cells
    // are written below. They can then be filled in place later.
    const std::int32_t stored = table.LastFilledCase(0);
    // Both slots describe the new file; the next commit overwrites the one with sequence 0.
    const Slot slot{1, static_cast<std::uint32_t>(table.cases()),
                    static_cast<std::uint32_t>(stored), ScanCells(table.Cases(1, stored)).sum};
    // EncodeSlot returns exactly kSlotSize bytes, so replacing them moves nothing behind the slot.
    bytes.replace(layout::kSlotOffsets[0], layout::kSlotSize, EncodeSlot(slot));
    bytes.replace(layout::kSlotOffsets[1], layout::kSlotSize,
                  EncodeSlot({0, slot.cases, slot.stored, slot.sum}));
    bytes.append(allCells);
    // Index 0 names the slot with sequence 1 as the current one, so the first append writes
    // sequence 2 into slot 1.
    return HandOn(bytes, DiskStateOf(slot, 0, bytes.size()), sink);
  }
};

}  // namespace

// One shared object without state of its own; what belongs to a single file is in its DiskState.
const Format& StaFormat() {
  static const StaFileFormat format;
  return format;
}

}  // namespace meresszim::datafile
