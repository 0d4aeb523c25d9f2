#pragma once
// The tables of the class commands: on screen in aligned columns under Hungarian headings, or as
// .csv under plain column names.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "datafile/sta.h"

namespace meresszim {

// Each column's .csv name and its heading on screen.
using TextTableHeader = std::vector<std::pair<const char*, const char*>>;
using TextTableRows = std::vector<std::vector<std::string>>;

void WriteScreenTable(const TextTableHeader& header, const TextTableRows& rows, std::ostream& out);
void WriteCsvTable(const TextTableHeader& header, const TextTableRows& rows,
                   const StaCsvDialect& dialect, std::ostream& out);

}  // namespace meresszim
