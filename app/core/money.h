#pragma once

// Money and quantities are doubles rounded at every step by these helpers.
namespace Money {
// Half away from zero, on the double as it stands (1.005 gives 1.0: it is just below 1.005).
double round2(double v);
double round4(double v);
// Two amounts within 0.009 are equal.
bool sameAmount(double a, double b);
}  // namespace Money
