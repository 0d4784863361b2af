/*
 * Rounds doubles to two or four decimals, giving 0 for NaN and infinities, and compares amounts
 * with a small tolerance.
 */
#include "core/money.h"

#include <cmath>

namespace Money {
double round2(double v) {
  if (!std::isfinite(v)) return 0;
  return std::round(v * 100.0) / 100.0;
}
double round4(double v) {
  if (!std::isfinite(v)) return 0;
  return std::round(v * 10000.0) / 10000.0;
}
bool sameAmount(double a, double b) { return std::fabs(a - b) <= 0.009 + 1e-12; }
}  // namespace Money
