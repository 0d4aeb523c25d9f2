// The .sav and .dta formats where ReadStat is not at hand (the browser): such a file is refused
// with a word on where it opens and why, not as a damaged file, and the rest of the library works
// as everywhere.

#include "datafile/stats/file.h"

namespace meresszim::datafile {
namespace {

Failure OpensElsewhere() {
  return BadArgument(
      "Az SPSS (.sav) és Stata (.dta) fájlokat csak az asztali program nyitja meg: a böngészőben "
      "futó változatból hiányzik a beolvasásukhoz szükséges ReadStat könyvtár.");
}

}  // namespace

std::string StatsSource::Text(CellPlace) const { return {}; }

const StatsValue* StatsSource::MissingCode(CellPlace) const { return nullptr; }

Outcome<Loaded> LoadStatsFile(StatsKind, int, std::uint64_t) { return OpensElsewhere(); }

Outcome<Loaded> LoadStatsBytes(StatsKind, std::string) { return OpensElsewhere(); }

Outcome<std::string> StatsFileBytes(StatsKind, const Table&, const Origin&) {
  return OpensElsewhere();
}

}  // namespace meresszim::datafile
