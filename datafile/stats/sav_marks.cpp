// The header of a .sav file has a fixed layout. The dictionary of a .sav file is a run of records,
// each led by its type; the walk steps over each by the sizes it declares until the machine
// information record (type 7, subtype 3) and on to its end (type 999), behind which the cases
// stand. Integers are in the byte order of the machine that wrote the file, which the header's
// layout code tells.

#include "datafile/stats/sav_marks.h"

#include <cstdlib>
#include <optional>

namespace meresszim::datafile {
namespace {

constexpr std::size_t kHeaderSize = 176;
constexpr std::size_t kProductAt = 4;  // behind the "$FL2" magic
constexpr std::size_t kProductSize = 60;
constexpr std::size_t kLayoutCodeAt = 64;  // 2 or 3, in the file's byte order
constexpr std::size_t kCompressionAt = 72;
constexpr std::size_t kCaseCountAt = 80;
constexpr std::size_t kSlotSize = 8;  // a case is made of 8-byte pieces, one per variable record
constexpr std::int32_t kVariable = 2;
constexpr std::int32_t kValueLabels = 3;
constexpr std::int32_t kLabelledVariables = 4;
constexpr std::int32_t kDocument = 6;
constexpr std::int32_t kExtension = 7;
constexpr std::int32_t kEndOfDictionary = 999;
constexpr std::int32_t kMachineIntegerInfo = 3;  // a subtype of the extension record
constexpr std::size_t kCodePageAt = 28;          // within that record's 8 integers

std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

// The shift of the k-th of an integer's 4 bytes.
unsigned ByteShift(std::size_t k, bool bigEndian) {
  return static_cast<unsigned>(8 * (bigEndian ? 3 - k : k));
}

// The integer of the 4 bytes at `at`, which the caller has checked are there.
std::int32_t IntAt(const std::string& bytes, std::size_t at, bool bigEndian) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    value |= std::uint32_t{static_cast<unsigned char>(bytes[at + k])} << ByteShift(k, bigEndian);
  }
  return static_cast<std::int32_t>(value);
}

bool IsBigEndian(const std::string& bytes) {
  if (bytes.size() < kHeaderSize) return false;
  const std::int32_t code = IntAt(bytes, kLayoutCodeAt, false);
  return code != 2 && code != 3;
}

// Reads the dictionary's integers; past the end, every read fails.
class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes), bigEndian_(IsBigEndian(bytes)) {}

  bool ok() const { return ok_; }
  bool bigEndian() const { return bigEndian_; }
  std::size_t at() const { return at_; }

  std::int32_t Int() {
    if (!Has(4)) return 0;
    at_ += 4;
    return IntAt(bytes_, at_ - 4, bigEndian_);
  }

  std::size_t Byte() {
    if (!Has(1)) return 0;
    return static_cast<unsigned char>(bytes_[at_++]);
  }

  void Skip(std::size_t size) {
    if (Has(size)) at_ += size;
  }

  // A count of `unit`-byte items to skip; a negative one is damage.
  void SkipItems(std::int64_t count, std::size_t unit) {
    if (count < 0) ok_ = false;
    if (ok_) Skip(static_cast<std::size_t>(count) * unit);
  }

 private:
  // A file shorter than its header has no dictionary at all.
  bool Has(std::size_t size) {
    ok_ = ok_ && at_ <= bytes_.size() && size <= bytes_.size() - at_;
    return ok_;
  }

  const std::string& bytes_;
  bool bigEndian_;
  std::size_t at_ = kHeaderSize;
  bool ok_ = true;
};

void SkipVariable(Cursor& cursor) {
  cursor.Int();  // type
  const std::int32_t hasLabel = cursor.Int();
  const std::int32_t missingValues = cursor.Int();
  cursor.Skip(4 + 4 + 8);  // print and write formats, short name
  if (hasLabel != 0) {
    const std::int64_t length = cursor.Int();
    cursor.SkipItems(length < 0 ? length : static_cast<std::int64_t>(RoundUp(length, 4)), 1);
  }
  cursor.SkipItems(std::abs(std::int64_t{missingValues}), 8);
}

void SkipValueLabels(Cursor& cursor) {
  for (std::int32_t count = cursor.Int(); count > 0 && cursor.ok(); --count) {
    cursor.Skip(8);  // the value
    cursor.Skip(RoundUp(cursor.Byte() + 1, 8) - 1);
  }
}

struct Place {
  std::size_t at;
  bool bigEndian;
};

// What the walk learns of the dictionary.
struct Dictionary {
  std::optional<Place> codePage;      // where it stands, if the dictionary declares one
  std::size_t slots = 0;              // the 8-byte pieces of a case
  std::optional<std::size_t> dataAt;  // where the cases begin; nothing when the walk failed
};

Dictionary ReadDictionary(const std::string& bytes) {
  Dictionary dictionary;
  Cursor cursor(bytes);
  while (cursor.ok()) {
    switch (cursor.Int()) {
      case kVariable:
        ++dictionary.slots;
        SkipVariable(cursor);
        break;
      case kValueLabels:
        SkipValueLabels(cursor);
        break;
      case kLabelledVariables:
        cursor.SkipItems(cursor.Int(), 4);
        break;
      case kDocument:
        cursor.SkipItems(cursor.Int(), 80);
        break;
      case kExtension: {
        const std::int32_t subtype = cursor.Int();
        const std::int32_t size = cursor.Int();
        const std::int32_t count = cursor.Int();
        const std::size_t body = cursor.at();
        cursor.SkipItems(std::int64_t{size} * count, 1);
        if (cursor.ok() && subtype == kMachineIntegerInfo && size == 4 && count == 8) {
          dictionary.codePage = Place{body + kCodePageAt, cursor.bigEndian()};
        }
        break;
      }
      case kEndOfDictionary:
        cursor.Int();  // filler
        if (cursor.ok()) dictionary.dataAt = cursor.at();
        return dictionary;
      default:  // a record the writers do not make
        return dictionary;
    }
  }
  return dictionary;
}

}  // namespace

std::optional<std::int32_t> SavCodePage(const std::string& bytes) {
  const std::optional<Place> place = ReadDictionary(bytes).codePage;
  if (!place) return std::nullopt;
  return IntAt(bytes, place->at, place->bigEndian);
}

bool MarkSavCodePage(std::string& bytes, std::int32_t codePage) {
  const std::optional<Place> place = ReadDictionary(bytes).codePage;
  if (!place) return false;
  for (std::size_t k = 0; k < 4; ++k) {
    const unsigned shift = ByteShift(k, place->bigEndian);
    bytes[place->at + k] =
        static_cast<char>((static_cast<std::uint32_t>(codePage) >> shift) & 0xFF);
  }
  return true;
}

bool SavDataEndsBetweenCases(const std::string& bytes) {
  if (bytes.size() < kHeaderSize) return true;
  const bool bigEndian = IsBigEndian(bytes);
  if (IntAt(bytes, kCompressionAt, bigEndian) != 0 || IntAt(bytes, kCaseCountAt, bigEndian) != -1) {
    return true;
  }
  const Dictionary dictionary = ReadDictionary(bytes);
  if (!dictionary.dataAt || dictionary.slots == 0) return true;
  return (bytes.size() - *dictionary.dataAt) % (kSlotSize * dictionary.slots) == 0;
}

bool MarkSavProduct(std::string& bytes) {
  if (bytes.size() < kHeaderSize) return false;
  std::string product = "@(#) SPSS DATA FILE meresszim " MERESSZIM_VERSION;
  product.resize(kProductSize, ' ');
  bytes.replace(kProductAt, kProductSize, product);
  return true;
}

}  // namespace meresszim::datafile
