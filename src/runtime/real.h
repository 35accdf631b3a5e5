#pragma once
// Values that change by a real step every frame (an alpha fading by 0.2, a
// scale growing by 0.03, a clock counting down by 1/30, a position along a
// path) gather rounding error: five steps of 0.2 down from 1 leave 5.55e-17,
// not 0, and 1770 steps of 1/30 down from 60 miss 1 by a few 1e-13. Every
// comparison of such a value with its bound goes through these functions,
// which take values within a hair of each other as equal, so that the bound
// is reached in the frame that exact arithmetic gives.

#include <algorithm>
#include <cmath>

namespace rt {

// Far above the error of thousands of steps, far below any step the game takes.
inline constexpr double kRealSlack = 1e-9;

inline bool same(double a, double b) {
    return std::abs(a - b) <= kRealSlack * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}
inline bool above(double a, double b) {
    return a > b && !same(a, b);
}
inline bool below(double a, double b) {
    return a < b && !same(a, b);
}
inline bool atLeast(double a, double b) {
    return !below(a, b);
}
inline bool atMost(double a, double b) {
    return !above(a, b);
}

// The whole number a stepped value means, when it is within a hair of one.
inline double snapWhole(double v) {
    // Whole already (the common case, such as a picture index stepped by 1):
    // nothing to snap, and no rounding call.
    if (std::abs(v) < 0x1p52 && v == static_cast<double>(static_cast<long long>(v))) return v;
    const double r = std::round(v);
    return std::abs(v - r) <= kRealSlack * std::max(1.0, std::abs(v)) ? r : v;
}

} // namespace rt
