// The .sav and .dta formats as data files: rewritten whole for every change, as neither can be
// appended to in place.

#include "datafile/stats/file.h"

namespace meresszim::datafile {
namespace {

// What the writer made must read back before it may replace the user's file: text kept in a
// single-byte code page can give a file that the reader refuses.
MaybeFailure ReadsBack(StatsKind kind, const std::string& bytes) {
  Outcome<Loaded> again = LoadStatsBytes(kind, bytes);
  if (again.ok()) return std::nullopt;
  return BadArgument("A fájl ebben a formában nem írható meg úgy, hogy újra olvasható legyen (" +
                     again.failure().message + "); a fájl nem változott.");
}

class StatsFileFormat final : public Format {
 public:
  explicit StatsFileFormat(StatsKind kind) : kind_(kind) {}

  Outcome<Loaded> Load(int fd, std::uint64_t length) const override {
    return LoadStatsFile(kind_, fd, length);
  }

  Origin Fresh() const override { return Origin(); }

  Outcome<DiskState> Encode(const Table& table, const Origin& origin, bool,
                            const FileSink& sink) const override {
    Outcome<std::string> bytes = StatsFileBytes(kind_, table, origin);
    if (!bytes.ok()) return bytes.failure();
    if (MaybeFailure unreadable = ReadsBack(kind_, bytes.value())) return *unreadable;
    return HandOn(bytes.value(), DiskState::Whole(table.cases(), bytes.value().size()), sink);
  }

 private:
  StatsKind kind_;
};

}  // namespace

const Format& SavFormat() {
  static const StatsFileFormat format(StatsKind::Sav);
  return format;
}

const Format& DtaFormat() {
  static const StatsFileFormat format(StatsKind::Dta);
  return format;
}

}  // namespace meresszim::datafile
