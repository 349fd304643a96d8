#include "Umoney.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Umoney {

namespace {

// 2^64: the first value a 64-bit count cannot hold.
constexpr double TwoPow64 = 18446744073709551616.0;

double powerOfTen(int decimals) {
    double p = 1.0;
    for (int i = 0; i < decimals; ++i)
        p *= 10.0;
    return p;
}

}  // namespace

uint64_t scaledTrunc(double value, double scale) {
    const double x = value * scale;
    if (!(x > 0.0))  // also NaN
        return 0;
    if (x >= TwoPow64)
        return std::numeric_limits<uint64_t>::max();
    // A product a few binary units off a whole count is that count: the
    // edits keep at most 15 significant digits, far above this noise.
    const double whole = std::round(x);
    const double noise = std::max(1e-6, x * 1e-14);
    const double count = std::fabs(x - whole) <= noise ? whole : std::trunc(x);
    if (count >= TwoPow64)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(count);
}

double unscaled(uint64_t count, double scale, int decimals) {
    return roundTo(static_cast<double>(count) / scale, decimals);
}

double roundTo(double value, int decimals) {
    const double p = powerOfTen(decimals);
    const double scaled = value * p;
    // Past 2^52 a double holds no fraction at this scale any more.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return value;
    return std::round(scaled) / p;
}

double maxAmount() {
    return static_cast<double>(std::numeric_limits<uint64_t>::max()) / AmountScale;
}

}  // namespace Umoney
