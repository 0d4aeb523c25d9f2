#include "model/definition.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "model/factor_value.h"
#include "model/number_text.h"
#include "text/blanks.h"

// Reading the definition into the model state. Every entry is read in one of three ways (whole
// number, number, truth value); a definition that the simulation could not work with is refused
// with a message that names the id to correct.

namespace meresszim {
namespace {

constexpr int kFactorCountId = 0;
constexpr int kIdsPerFactor = 5;
constexpr int kMaxFactorCount = 19;  // the per-factor ids must stay below the coefficients' 100
constexpr int kFirstCoefId = 100;
constexpr int kNoiseSigmaId = 200;
constexpr int kFactorAId = 201;
constexpr int kFactorBId = 202;
constexpr int kResponseSignId = 203;
constexpr int kTransformKindId = 204;
constexpr int kSeriesModeId = 999;

std::string EntryError(int id, const std::string& what) {
  return "Hibás kísérletleírás: " + WithArticle(id) + " azonosítójú bejegyzés " + what;
}

std::string Quoted(std::string_view text) { return "(„" + std::string(text) + "”)"; }

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

class EntryReader {
 public:
  EntryReader(const Definition& definition, char decimalSeparator)
      : definition_(definition), decimalSeparator_(decimalSeparator) {}

  Result<std::string_view> Text(int id) const {
    if (auto text = definition_.Text(id)) return *text;
    return Error{"Hibás kísérletleírás: hiányzik " + WithArticle(id) + " azonosítójú bejegyzés."};
  }

  // A plain whole number within the 16-bit range, with one optional sign and surrounding blanks.
  Result<std::int16_t> WholeNumber(int id) const {
    auto text = Text(id);
    if (!text) return Error{text.error()};
    std::string_view digits = TrimBlanks(text.value());
    // from_chars takes a minus but no plus; a plus is dropped only before a digit, so that
    // "+-5" stays malformed.
    if (digits.size() > 1 && digits[0] == '+' &&
        std::isdigit(static_cast<unsigned char>(digits[1])))
      digits.remove_prefix(1);
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      return Error{
          EntryError(id, Quoted(text.value()) + " nem egész szám -32768 és 32767 között.")};
    }
    return value;
  }

  // A text that is not a number gives 0.
  Result<double> Number(int id) const {
    auto text = Text(id);
    if (!text) return Error{text.error()};
    return ParseNumber(text.value(), decimalSeparator_).value_or(0.0);
  }

  // A number (0 is false, any other true), or True or False in any case.
  Result<bool> TruthValue(int id) const {
    auto text = Text(id);
    if (!text) return Error{text.error()};
    const std::string_view word = TrimBlanks(text.value());
    if (EqualsIgnoringCase(word, "true")) return true;
    if (EqualsIgnoringCase(word, "false")) return false;
    if (auto number = ParseNumber(word, decimalSeparator_)) return *number != 0.0;
    return Error{EntryError(
        id, Quoted(text.value()) + " nem logikai érték (0, más szám, True vagy False).")};
  }

 private:
  const Definition& definition_;
  char decimalSeparator_;
};

// Stores one entry into target, or keeps the first error met.
template <typename T, typename U>
void Read(Result<T> entry, U& target, std::optional<Error>& firstError) {
  if (firstError) return;
  if (entry) {
    target = entry.value();
  } else {
    firstError = Error{entry.error()};
  }
}

std::optional<Error> ReadFactors(const EntryReader& reader, ModelState& state) {
  std::optional<Error> error;
  for (std::size_t i = 0; i < state.FactorMin.size(); ++i) {
    const int k = static_cast<int>(i) * kIdsPerFactor + 1;
    Read(reader.Number(k), state.FactorMin[i], error);
    Read(reader.Number(k + 1), state.FactorMax[i], error);
    Read(reader.Number(k + 2), state.FactorValue[i], error);
    Read(reader.Number(k + 3), state.CodedMin[i], error);
    Read(reader.Number(k + 4), state.CodedMax[i], error);
  }
  return error;
}

std::optional<Error> ReadModel(const EntryReader& reader, ModelState& state) {
  std::optional<Error> error;
  for (int k = 0; k < static_cast<int>(state.Coef.size()); ++k) {
    Read(reader.Number(kFirstCoefId + k), state.Coef[k], error);
  }
  Read(reader.WholeNumber(kResponseSignId), state.ResponseSign, error);
  Read(reader.WholeNumber(kFactorAId), state.FactorA, error);
  Read(reader.WholeNumber(kFactorBId), state.FactorB, error);
  Read(reader.WholeNumber(kTransformKindId), state.TransformKind, error);
  Read(reader.Number(kNoiseSigmaId), state.NoiseSigma, error);
  return error;
}

std::optional<Error> CheckModelFactor(int id, std::int16_t factor, std::int16_t factorCount) {
  if (factor >= 1 && factor <= factorCount) return std::nullopt;
  return Error{EntryError(id, "(a modell egyik faktora) 1 és " + std::to_string(factorCount) +
                                  " között lehet, most " + std::to_string(factor) + ".")};
}

// The range check of the grid and of a design file takes the lower limit as the smaller one:
// with the two limits equal or the wrong way round no value could ever be measured.
std::optional<Error> CheckRanges(const ModelState& state) {
  for (std::size_t i = 0; i < state.FactorMin.size(); ++i) {
    const double min = state.FactorMin[i];
    const double max = state.FactorMax[i];
    if (min < max) continue;
    const int k = static_cast<int>(i) * kIdsPerFactor + 1;
    const std::string what = min == max
                                 ? "egyenlő."
                                 : "fordított: az alsó határ (" + NumberText(min, '.') +
                                       ") nagyobb a felsőnél (" + NumberText(max, '.') + ").";
    return Error{"Hibás kísérletleírás: " + WithArticle(k) + " és " + std::to_string(k + 1) +
                 " azonosítójú bejegyzés (az " + FactorName(static_cast<int>(i) + 1) +
                 " faktor alsó és felső határa) " + what};
  }
  return std::nullopt;
}

Result<std::int16_t> FactorCount(const EntryReader& reader) {
  auto n = reader.WholeNumber(kFactorCountId);
  if (n && (n.value() < 1 || n.value() > kMaxFactorCount)) {
    return Error{
        EntryError(kFactorCountId, "(a faktorok száma) 1 és " + std::to_string(kMaxFactorCount) +
                                       " között lehet, most " + std::to_string(n.value()) + ".")};
  }
  return n;
}

ModelState EmptyState(std::int16_t factorCount) {
  ModelState state;
  state.FactorCount = factorCount;
  for (auto* values : {&state.FactorMin, &state.FactorMax, &state.FactorValue, &state.CodedMin,
                       &state.CodedMax, &state.CodedValue}) {
    values->assign(static_cast<std::size_t>(factorCount), 0.0);
  }
  return state;
}

}  // namespace

Result<ModelState> LoadModelState(const Definition& definition, char decimalSeparator) {
  const EntryReader reader(definition, decimalSeparator);
  const auto n = FactorCount(reader);
  if (!n) return Error{n.error()};
  ModelState state = EmptyState(n.value());
  std::optional<Error> error;
  Read(reader.TruthValue(kSeriesModeId), state.SeriesModeEnabled, error);
  if (!error) error = ReadFactors(reader, state);
  if (!error) error = ReadModel(reader, state);
  if (!error) error = CheckModelFactor(kFactorAId, state.FactorA, state.FactorCount);
  if (!error) error = CheckModelFactor(kFactorBId, state.FactorB, state.FactorCount);
  if (!error) error = CheckRanges(state);
  if (error) return *error;
  return state;
}

}  // namespace meresszim
