#pragma once
// What a rewrite changes besides the design sheet so that a spreadsheet computes the workbook's
// formulas anew when it opens it: the other sheets' formula cells lose the values they cached,
// the workbook asks for a full calculation on load, and the calculation chain, which names the
// cells that held formulas when it was made, goes with its entries.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/failure.h"
#include "datafile/xlsx/zip.h"

namespace meresszim::datafile {

struct RecalculationParts {
  std::string workbook;                  // the workbook part
  std::string workbookRelationships;     // its relationships part
  std::vector<std::string> otherSheets;  // the worksheets but the design sheet
  std::optional<std::string> calcChain;  // the calculation chain, when there is one
};

// The content of a part, or nothing when the package has no such part.
using PartReader = std::function<Outcome<std::optional<std::string>>(const std::string& name)>;

Outcome<std::vector<PartEdit>> RecalculationEdits(const PartReader& read,
                                                  const RecalculationParts& parts);

// The edits one at a time, on a part's XML.
Outcome<std::string> WithFullCalculationOnLoad(std::string_view workbook);
Outcome<std::string> WithoutCachedFormulaValues(std::string_view sheet);

}  // namespace meresszim::datafile
