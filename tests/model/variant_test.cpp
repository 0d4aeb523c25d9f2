#include "model/variant.h"

#include <gtest/gtest.h>

#include "model/definition.h"
#include "model/definition_writing.h"

namespace meresszim {
namespace {

ModelState BuiltIn() {
  return LoadModelState(ParseDefinition(BuiltInDefinitionText()).value(), ',').value();
}

ModelState ReadBack(const std::string& text, char separator) {
  return LoadModelState(ParseDefinition(text).value(), separator).value();
}

// Exact digits with a dot read back to the very same state in either locale.
TEST(DefinitionText, ReadsBackToTheSameState) {
  const Variant variant = DrawVariant(BuiltIn(), 3).value();
  for (char separator : {'.', ','}) {
    const ModelState back = ReadBack(DefinitionText(variant.state, "x"), separator);
    EXPECT_EQ(back.Coef, variant.state.Coef);
    EXPECT_EQ(back.FactorValue, variant.state.FactorValue);
    EXPECT_EQ(back.CodedMin, variant.state.CodedMin);
    EXPECT_EQ(back.NoiseSigma, variant.state.NoiseSigma);
    EXPECT_EQ(back.FactorB, variant.state.FactorB);
    EXPECT_EQ(back.SeriesModeEnabled, variant.state.SeriesModeEnabled);
  }
}

// With one model factor the curve moves as a whole: both shifts are the same.
TEST(DrawVariant, MovesOneModelFactorByOneShift) {
  ModelState base = BuiltIn();
  base.FactorB = 1;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    const Variant variant = DrawVariant(base, seed).value();
    EXPECT_EQ(variant.shiftA, variant.shiftB);
    EXPECT_NEAR(variant.state.Coef[3] - base.Coef[3], variant.shiftA, 1e-12);
  }
}

}  // namespace
}  // namespace meresszim
