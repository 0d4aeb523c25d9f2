#include "series/design_check.h"

#include "model/number_text.h"

namespace meresszim {
namespace {

std::optional<BadValueKind> JudgeValue(StaStatus status, double x, double min, double max) {
  if (status != 0) return BadValueKind::Unreadable;
  if (StaIsMissing(x)) return BadValueKind::Blank;
  if (min <= x && x <= max) return std::nullopt;
  return BadValueKind::OutOfRange;
}

const char* KindText(BadValueKind kind) {
  switch (kind) {
    case BadValueKind::Blank:
      return "hiányzik";
    case BadValueKind::Text:
      return "nem szám";
    case BadValueKind::Unreadable:
      return "nem olvasható";
    case BadValueKind::OutOfRange:
      break;
  }
  return "az értelmezési tartományon kívül esik";
}

// A blank value that the file holds as text is told apart, with its text.
BadDesignValue Judged(StaHandle file, BadDesignValue bad, std::int16_t var) {
  if (bad.kind != BadValueKind::Blank) return bad;
  if (std::optional<std::string> text = StaGetText(file, var, bad.caseNo)) {
    bad.kind = BadValueKind::Text;
    bad.text = *std::move(text);
  }
  return bad;
}

}  // namespace

std::optional<BadDesignValue> CheckDesignValues(StaHandle file, const ModelState& model,
                                                std::int16_t firstFactorColumn,
                                                const ProgressReport& progress) {
  const std::int32_t cases = StaGetNCases(file);
  const std::int16_t n = model.FactorCount;
  const std::int64_t total = std::int64_t{cases} * n;
  std::int64_t done = 0;
  for (std::int32_t k = 1; k <= cases; ++k) {
    for (std::int16_t j = 1; j <= n; ++j) {
      double x = 0.0;
      const StaStatus status =
          StaGetData(file, static_cast<std::int16_t>(firstFactorColumn + j), k, &x);
      if (auto kind = JudgeValue(status, x, model.FactorMin[j - 1], model.FactorMax[j - 1])) {
        return Judged(file, {k, j, *kind}, static_cast<std::int16_t>(firstFactorColumn + j));
      }
      ++done;
      if (progress) progress(done, total);
    }
  }
  return std::nullopt;
}

std::string DescribeBadValue(const BadDesignValue& bad) {
  const std::string shown = bad.kind == BadValueKind::Text ? ": „" + bad.text + "”" : "";
  return WithArticle(bad.caseNo, true) + ". eset x" + std::to_string(bad.factor) +
         " faktorának értéke " + KindText(bad.kind) + shown + ".";
}

}  // namespace meresszim
