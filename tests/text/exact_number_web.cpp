// The exact number texts of the WebAssembly build, where the C library stands in for charconv,
// against the table that the native build checks. Run by Node; prints each difference and
// exits non-zero when there is one.

#include <cstdio>

#include "tests/text/exact_number_cases.h"

using namespace meresszim;
using namespace meresszim::exact_number_cases;

int main() {
  int differences = 0;
  for (const ShortestCase& c : kShortest) {
    if (ShortestText(c.value) != c.text) {
      std::printf("ShortestText: %s instead of %s\n", ShortestText(c.value).c_str(), c.text.data());
      ++differences;
    }
  }
  for (const RoundedCase& c : kRounded) {
    const std::string text = RoundedText(c.value, c.notation, c.precision);
    if (text != c.text) {
      std::printf("RoundedText: %s instead of %s\n", text.c_str(), c.text.data());
      ++differences;
    }
  }
  for (const ParseCase& c : kParsed) {
    const std::optional<double> value = NumberOfText(c.text);
    if (value.has_value() != c.value.has_value() || (value && *value != *c.value)) {
      std::printf("NumberOfText: %.*s read wrongly\n", static_cast<int>(c.text.size()),
                  c.text.data());
      ++differences;
    }
  }
  std::printf("%d differences\n", differences);
  return differences == 0 ? 0 : 1;
}
