#pragma once
// The one checked reader of numbers that come from outside: command-line
// values and input-script fields. A text is a number only when all of it is
// one (no blanks, no sign but a leading '-', no trailing characters) and the
// value fits; anything else is refused, never clamped or half-read.

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace rt {

// A whole number in [lo, hi].
inline bool readWhole(std::string_view s, long& out, long lo = std::numeric_limits<long>::min(),
                      long hi = std::numeric_limits<long>::max()) {
    long v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// An unsigned whole number, such as a seed.
inline bool readUnsigned(std::string_view s, unsigned long long& out) {
    unsigned long long v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

// A finite real number.
inline bool readReal(std::string_view s, double& out) {
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace rt
