// Register amounts are unsigned counts of fixed fractions: prices, limits
// and quantities of ten-thousandths, tax rates of hundredths of a percent.
// These helpers move values between the editors' doubles and those counts.
#pragma once

#include <cstdint>

namespace Umoney {

constexpr double AmountScale = 10000.0;  // limits, prices, quantities
constexpr double RateScale = 100.0;      // tax rates: hundredths of a percent

// value x scale truncated toward zero. Taken as the decimal the operator
// typed, so 0.29 x 100 gives 29 although 0.29 * 100 is 28.999... in binary.
// Negative values give 0; values past the 64-bit range give its maximum.
uint64_t scaledTrunc(double value, double scale);

// A stored count as the value the editor shows: count / scale rounded to
// `decimals` places.
double unscaled(uint64_t count, double scale, int decimals);

// value rounded to `decimals` places, halves away from zero.
double roundTo(double value, int decimals);

// The largest amount whose count still fits in 64 bits.
double maxAmount();

}  // namespace Umoney
