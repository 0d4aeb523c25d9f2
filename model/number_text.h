#pragma once
// Numbers as text, independent of the C library's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meresszim {

// The DecimalSeparator that stands for the separator a locale names (its UTF-8 text), decided
// alike for the window and the command line: a separator of one ASCII character as it stands;
// any other, which a rewriting byte by byte could never match, as a dot.
char DecimalSeparatorFor(std::string_view localeSeparator);

// Reads a dot or a comma as the decimal separator (see the rewriting rules in the .cpp); gives
// nothing when the text is not a number. Callers read nothing as 0. After the rewriting a number
// is: blanks, an optional sign, digits, optionally the separator and digits, optionally an
// exponent (e or E, optional sign, digits), blanks; and its magnitude fits a double.
std::optional<double> ParseNumber(std::string_view text, char decimalSeparator);

// At most 15 significant digits, no trailing zeros, no separator for whole numbers, -0 as 0.
// Magnitudes from 1e-5 up to below 1e15 are written out, others as 1,5E-06 or 2E+15.
// ParseNumber reads every such text back.
std::string NumberText(double value, char decimalSeparator);

// The number in decimal digits after the Hungarian article that its reading takes: "az" when
// the reading begins with a vowel (1, 5, 50–59, 500–599, and 1000 or a million that begin so:
// "az 5", "az 1000"), else "a" ("a 2", "a 100"). The same holds for ordinals: "az 5.", "a 3.".
// A negative number is read from "mínusz". With sentenceStart the article is capitalised ("Az 1",
// "A 2").
std::string WithArticle(std::int64_t number, bool sentenceStart = false);

}  // namespace meresszim
