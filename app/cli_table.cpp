/*
 * Writes one header and its rows either as padded columns or as separated fields. The screen form
 * needs two passes, one to find each column's widest cell and one to print; the .csv form writes
 * each row directly and leaves quoting to CsvField.
 */
#include "app/cli_table.h"

#include <algorithm>
#include <ostream>

#include "classroom/csv_field.h"

namespace meresszim {
namespace {

// Characters, not bytes: the names are UTF-8.
std::size_t Width(const std::string& text) {
  // Skips UTF-8 continuation bytes, so "é", two bytes long, counts as 1.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void WriteScreenRow(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths,
                    std::ostream& out) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    // A cell of 4 characters in a column of 6 gets 4 blanks: 2 to fill it and 2 as the gap. The
    // width must not be below the cell's, or the unsigned subtraction wraps.
    if (i + 1 < cells.size()) line += std::string(widths[i] - Width(cells[i]) + 2, ' ');
  }
  // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
  // erased.
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

}  // namespace

void WriteScreenTable(const TextTableHeader& header, const TextTableRows& rows, std::ostream& out) {
  std::vector<std::string> headings;
  std::vector<std::size_t> widths;
  for (const auto& [name, heading] : header) {
    headings.emplace_back(heading);
    widths.push_back(Width(heading));
  }
  for (const auto& row : rows) {
    // widths has one entry per header column, so a row must not have more cells than the header; a
    // shorter row is fine.
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  WriteScreenRow(headings, widths, out);
  for (const auto& row : rows) WriteScreenRow(row, widths, out);
}

void WriteCsvTable(const TextTableHeader& header, const TextTableRows& rows,
                   const StaCsvDialect& dialect, std::ostream& out) {
  const auto writeRow = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out << (i > 0 ? std::string(1, dialect.separator) : "")
          << CsvField(cells[i], dialect.separator);
    }
    out << '\n';
  };
  std::vector<std::string> names;
  for (const auto& column : header) names.emplace_back(column.first);
  writeRow(names);
  for (const auto& row : rows) writeRow(row);
}

}  // namespace meresszim
