#pragma once
// The .csv text: a header row of variable names, then one row per case.
//
// Reading: the separator is the first ',' or ';' outside quotes in the header row; a ';' file
// may write numbers with a decimal comma, and so may a file whose header holds no separator (one
// variable, nothing to separate). Fields may be quoted ("a ""b"", c"). A blank cell is a blank
// value. Every row has one field per variable; an empty header row means no variables, an empty
// row is one blank cell (one variable) or a case without cells (no variables). Names longer than
// 9 characters are cut. A UTF-8 byte-order mark at the start is skipped.
// Writing: ',' and a decimal dot, numbers in their shortest exact form, "\n" after every row;
// names that hold a separator, a quote or a line end, or start like a byte-order mark, and empty
// names, are quoted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/failure.h"
#include "datafile/table.h"

namespace meresszim::datafile {

struct CsvContent {
  std::vector<std::string> names;
  std::int32_t cases = 0;
  Cells cells;                 // case after case
  bool commaSeparated = true;  // rows written by CsvRows may be appended as they are
  bool endsWithLineEnd = true;
};

// Fails with NotDataFile and the line at fault for a row of the wrong length, a cell that is not
// a number, or a bad quote.
Outcome<CsvContent> ParseCsv(std::string_view text);

std::string CsvHeader(const Table& table);
// The rows of cases first..last (nothing when last < first).
std::string CsvRows(const Table& table, std::int32_t first, std::int32_t last);

}  // namespace meresszim::datafile
