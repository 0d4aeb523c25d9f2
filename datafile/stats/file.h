#pragma once
// The statistics-package formats, .sav and .dta, read and written through ReadStat. A variable is
// numeric or a string variable; a numeric cell is a cell, a string is a text cell, and missing
// values (system missing, declared missing, tagged missing) are blank cells. What the program
// does not show (labels, value labels, display formats, missing declarations, the missing codes
// of the cells) is kept in the file's Source and written back by a rewrite.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafile/format.h"

namespace meresszim::datafile {

enum class StatsKind { Sav, Dta };

// A value as the file holds it: a number, a string, or (.dta) a tagged missing value .a to .z.
struct StatsValue {
  bool isText = false;
  double number = 0;
  std::string text;
  char tag = 0;  // a tagged missing value when not 0
};

struct StatsValueLabel {
  StatsValue value;
  std::string label;
};

// A named set of value labels; `int32` when its values are stored as whole numbers (.dta).
struct StatsLabelSet {
  std::string name;
  bool isText = false;
  bool int32 = false;
  std::vector<StatsValueLabel> labels;
};

// What a variable of the file as read carries besides its name and cells.
struct StatsVariable {
  bool isText = false;
  std::size_t width = 0;  // of a string variable, in bytes
  bool strL = false;      // a .dta long string, whose texts stand apart from the cases
  std::string label;
  std::string format;
  std::string labelSet;  // the name of its value labels; empty when it has none
  int measure = 0;
  int alignment = 0;
  int displayWidth = 0;
  // Declared missing values: pairs of low and high ends (equal for a single value).
  std::vector<std::pair<StatsValue, StatsValue>> missing;
};

// The missing value a cell held, other than the plain system missing value.
struct StatsMissingCell {
  CellPlace place;
  StatsValue code;
};

// The code page of a file's text that is not UTF-8.
struct StatsCodePage {
  std::string encoding;     // as iconv knows it: "WINDOWS-1252"
  std::int32_t number = 0;  // as a .sav file declares it: 1252
};

// The code page of Hungarian Windows: the text of a file that declares none and is not UTF-8.
inline StatsCodePage Windows1250CodePage() { return {"WINDOWS-1250", 1250}; }

// What the whole file carries besides its variables.
struct StatsFileInfo {
  long version = 0;  // 0: the writer's own
  int compression = 0;
  std::string fileLabel;
  std::vector<std::string> notes;
};

class StatsSource final : public OwnSource<StatsSource> {
 public:
  StatsKind kind = StatsKind::Sav;
  StatsFileInfo info;
  std::vector<StatsVariable> variables;  // by column as read
  std::vector<StatsLabelSet> labelSets;
  std::vector<StatsMissingCell> missingCells;  // in row order, then column order
  std::vector<CellPlace> textCells;
  std::vector<std::string> texts;  // of textCells, in the same order, as UTF-8
  // The code page of the file's text; nothing for UTF-8. Names and texts are written back in it,
  // and a .sav declares it. Labels, notes and the other texts that the program does not show
  // are kept above in the file's own bytes, whatever their encoding.
  std::optional<StatsCodePage> codePage;

  const std::vector<CellPlace>& TextCells() const override { return textCells; }
  std::string Text(CellPlace place) const override;
  // The missing code that the cell held as read, if any.
  const StatsValue* MissingCode(CellPlace place) const;
};

// Reads a .sav or .dta file of `length` bytes behind fd.
Outcome<Loaded> LoadStatsFile(StatsKind kind, int fd, std::uint64_t length);
// Reads a .sav or .dta file from its bytes.
Outcome<Loaded> LoadStatsBytes(StatsKind kind, std::string bytes);
// The whole file for `table`; refuses, naming the variable or cell, a name or value the format
// cannot hold.
Outcome<std::string> StatsFileBytes(StatsKind kind, const Table& table, const Origin& origin);

const Format& SavFormat();
const Format& DtaFormat();

}  // namespace meresszim::datafile
