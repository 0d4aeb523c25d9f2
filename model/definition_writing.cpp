/*
 * Writes a state as commented "id=text" lines under the same ids that LoadModelState reads.
 * DefinitionText passes the entries in order to one EntryWriter, which gathers them in a single
 * string and gives it up at the end. CodedValue is left out, as every simulation rewrites it.
 */
#include "model/definition_writing.h"

#include "model/dot_number.h"

namespace meresszim {
namespace {

class EntryWriter {
 public:
  void Comment(std::string_view text) { text_.append("\n# ").append(text).append("\n"); }
  void Entry(int id, const std::string& value) {
    text_.append(std::to_string(id)).append("=").append(value).append("\n");
  }
  void Number(int id, double value) { Entry(id, DotNumber(value)); }
  void Whole(int id, long value) { Entry(id, std::to_string(value)); }
  // Moves the buffer out, so it is callable only on an expiring writer, which is spent afterwards.
  std::string Text() && { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string DefinitionText(const ModelState& state, std::string_view heading) {
  EntryWriter writer;
  writer.Comment(heading);
  writer.Comment("A faktorok száma");
  writer.Whole(0, state.FactorCount);
  for (std::size_t i = 0; i < state.FactorMin.size(); ++i) {
    writer.Comment(std::to_string(i + 1) +
                   ". faktor: alsó és felső határ, kezdőérték, kódolt alsó és felső érték");
    // Five ids per factor: factor 3 (i = 2) takes 11 to 15. A 20th factor would take 96 to 100 and
    // collide with the first coefficient.
    const int k = static_cast<int>(i) * 5 + 1;
    writer.Number(k, state.FactorMin[i]);
    writer.Number(k + 1, state.FactorMax[i]);
    writer.Number(k + 2, state.FactorValue[i]);
    writer.Number(k + 3, state.CodedMin[i]);
    writer.Number(k + 4, state.CodedMax[i]);
  }
  writer.Comment("A modell együtthatói (0..11)");
  for (int k = 0; k < static_cast<int>(state.Coef.size()); ++k)
    writer.Number(100 + k, state.Coef[k]);
  writer.Comment("A hiba szórása, a modell két faktora, az előjel, a transzformáció");
  writer.Number(200, state.NoiseSigma);
  writer.Whole(201, state.FactorA);
  writer.Whole(202, state.FactorB);
  writer.Whole(203, state.ResponseSign);
  writer.Whole(204, state.TransformKind);
  writer.Comment("Sorozatmérés (0: nincs)");
  writer.Whole(999, state.SeriesModeEnabled ? 1 : 0);
  std::string text = std::move(writer).Text();
  // Comment starts with a line break, so the text is never empty here.
  return text.substr(1);  // no blank line before the heading
}

}  // namespace meresszim
