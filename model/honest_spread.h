#pragma once
// How the error draws of an honest file spread: for a file of n cases, the range in which the
// mean and the standard deviation of its n draws (in units of σ) fall for 999 of 1000 files.
// One draw is 50 uniform draws less 25, over √5: mean 0, standard deviation √(5/6), and a
// distribution a little flatter than the normal one, so the ranges are taken from a table of
// simulated files (scripts/honest-spread-table) rather than from the normal distribution.

#include <cstddef>

namespace meresszim {

struct HonestSpread {
  int cases = 0;
  double meanLimit = 0.0;  // the mean lies within ±meanLimit
  double sdLow = 0.0;      // the standard deviation lies within [sdLow, sdHigh]; from 2 cases on
  double sdHigh = 0.0;
};

inline constexpr int kHonestSpreadTableSize = 100;

// Row k holds the range for k + 1 cases.
extern const HonestSpread kHonestSpreadTable[kHonestSpreadTableSize];

// The range for `cases` (at least 1) cases: from the table, and beyond its last row from the
// normal and chi-square distributions with the draws' flatness taken into account.
HonestSpread HonestSpreadFor(std::size_t cases);

// The standard deviation of one honest draw in units of σ: √(5/6).
double DrawSpread();

}  // namespace meresszim
