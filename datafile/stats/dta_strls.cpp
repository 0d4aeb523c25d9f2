// The header of a tagged .dta file has a fixed layout whose field sizes follow the release; the
// map behind it gives where the long strings stand, each a "GSO" record with its length.

#include "datafile/stats/dta_strls.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace meresszim::datafile {
namespace {

constexpr std::size_t kMapEntries = 14;
constexpr std::size_t kStrlsInMap = 10;

// Reads the file's tags and integers in its byte order; past the end or at a tag that does not
// match, every read fails.
class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  void set_bigEndian(bool bigEndian) { bigEndian_ = bigEndian; }
  void MoveTo(std::uint64_t at) {
    ok_ = ok_ && at <= bytes_.size();
    if (ok_) at_ = static_cast<std::size_t>(at);
  }

  bool Expect(std::string_view tag) {
    ok_ = ok_ && Has(tag.size()) && std::string_view(bytes_).substr(at_, tag.size()) == tag;
    if (ok_) at_ += tag.size();
    return ok_;
  }

  std::string_view Take(std::size_t size) {
    if (!Has(size)) {
      ok_ = false;
      return {};
    }
    at_ += size;
    return std::string_view(bytes_).substr(at_ - size, size);
  }

  std::uint64_t Int(std::size_t size) {
    std::uint64_t value = 0;
    const std::string_view field = Take(size);
    for (std::size_t k = 0; k < field.size(); ++k) {
      const std::size_t byte = bigEndian_ ? k : field.size() - 1 - k;
      value = (value << 8) | static_cast<unsigned char>(field[byte]);
    }
    return value;
  }

  bool Next(std::string_view tag) const {
    return Has(tag.size()) && std::string_view(bytes_).substr(at_, tag.size()) == tag;
  }

 private:
  bool Has(std::size_t size) const { return ok_ && size <= bytes_.size() - at_; }

  const std::string& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
  bool bigEndian_ = false;
};

// Reads the header up to the map; the release, or nothing when the header is not laid out so.
std::optional<int> ReadHeader(Cursor& cursor) {
  cursor.Expect("<stata_dta><header><release>");
  const std::string_view digits = cursor.Take(3);
  const int release = digits == "117" ? 117 : digits == "118" ? 118 : digits == "119" ? 119 : 0;
  cursor.Expect("</release><byteorder>");
  const std::string_view order = cursor.Take(3);
  cursor.set_bigEndian(order == "MSF");
  if (release == 0 || (order != "MSF" && order != "LSF")) return std::nullopt;
  cursor.Expect("</byteorder><K>");
  cursor.Take(release == 119 ? 4 : 2);
  cursor.Expect("</K><N>");
  cursor.Take(release == 117 ? 4 : 8);
  cursor.Expect("</N><label>");
  cursor.Take(cursor.Int(release == 117 ? 1 : 2));
  cursor.Expect("</label><timestamp>");
  cursor.Take(cursor.Int(1));
  cursor.Expect("</timestamp></header><map>");
  if (!cursor.ok()) return std::nullopt;
  return release;
}

}  // namespace

bool DtaLongStringsEndInNul(const std::string& bytes) {
  Cursor cursor(bytes);
  const std::optional<int> release = ReadHeader(cursor);
  if (!release) return true;
  std::uint64_t strls = 0;
  for (std::size_t k = 0; k < kMapEntries; ++k) {
    const std::uint64_t offset = cursor.Int(8);
    if (k == kStrlsInMap) strls = offset;
  }
  cursor.MoveTo(strls);
  if (!cursor.Expect("<strls>")) return true;
  while (cursor.Next("GSO")) {
    cursor.Expect("GSO");
    cursor.Take(4 + (*release == 117 ? 4 : 8) + 1);  // v, o and t
    const std::string_view text = cursor.Take(cursor.Int(4));
    if (!cursor.ok() || text.empty() || text.back() != '\0') return false;
  }
  return true;
}

}  // namespace meresszim::datafile
