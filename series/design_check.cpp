/*
 * Goes through the cells of a design file and stops at the first value that cannot be used.
 * JudgeValue decides from the table alone, Judged then asks the file whether a blank cell really
 * holds text, and DescribeBadValue turns the finding into a sentence from the numbers stored in
 * it, without the file.
 */
#include "series/design_check.h"

#include "model/factor_value.h"
#include "model/number_text.h"

namespace meresszim {
namespace {

using datafile::DataFile;

std::optional<BadValueKind> JudgeValue(const datafile::Table& table, std::int32_t var,
                                       std::int32_t caseNo, double min, double max) {
  // The order counts: Get is asked only for a cell that exists, and a blank cell also arrives as a
  // double, so it is sorted out before the range is compared.
  if (!table.Holds(var, caseNo)) return BadValueKind::Unreadable;
  const double x = table.Get(var, caseNo);
  if (datafile::IsBlankCell(x)) return BadValueKind::Blank;
  // Both limits pass: in the range 10 to 20, 10 and 20 are good. A NaN fails both comparisons and
  // ends as out of range.
  if (min <= x && x <= max) return std::nullopt;
  return BadValueKind::OutOfRange;
}

std::string KindText(const BadDesignValue& bad, char separator) {
  switch (bad.kind) {
    case BadValueKind::Blank:
      return "hiányzik";
    case BadValueKind::Text:
      return "nem szám: „" + bad.text + "”";
    case BadValueKind::Unreadable:
      return "nem olvasható";
    case BadValueKind::OutOfRange:
      break;
  }
  return OutOfRangeText(NumberText(bad.value, separator), bad.min, bad.max, separator);
}

// A blank value that the file holds as text is told apart, with its text.
BadDesignValue Judged(const DataFile& file, BadDesignValue bad, std::int32_t var) {
  if (bad.kind != BadValueKind::Blank) return bad;
  if (std::optional<std::string> text = file.Text(var, bad.caseNo)) {
    bad.kind = BadValueKind::Text;
    bad.text = *std::move(text);
  }
  return bad;
}

}  // namespace

std::optional<BadDesignValue> CheckDesignValues(const DataFile& file, const ModelState& model,
                                                std::int16_t firstFactorColumn,
                                                const ProgressReport& progress) {
  const datafile::Table& table = file.table();
  const std::int32_t cases = table.cases();
  const std::int16_t n = model.FactorCount;
  // Widened before multiplying, since 2,000,000 cases of 2,000 factors would overflow 32 bits.
  const std::int64_t total = std::int64_t{cases} * n;
  std::int64_t done = 0;
  for (std::int32_t k = 1; k <= cases; ++k) {
    for (std::int16_t j = 1; j <= n; ++j) {
      const std::int32_t var = firstFactorColumn + j;
      const double min = model.FactorMin[j - 1];
      const double max = model.FactorMax[j - 1];
      if (auto kind = JudgeValue(table, var, k, min, max)) {
        // Only an out-of-range value is kept; an unreadable cell must not be fetched.
        const double x = *kind == BadValueKind::OutOfRange ? table.Get(var, k) : 0.0;
        return Judged(file, {k, j, *kind, {}, x, min, max}, var);
      }
      ++done;
      if (progress) progress(done, total);
    }
  }
  return std::nullopt;
}

std::string DescribeBadValue(const BadDesignValue& bad, char decimalSeparator) {
  return WithArticle(bad.caseNo, true) + ". eset " + FactorName(bad.factor) +
         " faktorának értéke " + KindText(bad, decimalSeparator) + ".";
}

}  // namespace meresszim
