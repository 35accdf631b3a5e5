#include "shell/hud.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace game {

std::string scoreText(double score) {
    char buf[320]; // the longest, -DBL_MAX, has 310 characters
    // Whole numbers, which scores, clocks and percentages are, print as
    // their digits without the float formatter; "%.0f" prints the same.
    if (std::abs(score) < 0x1p53 && score == static_cast<double>(static_cast<long long>(score))) {
        char* end = buf;
        if (score == 0 && std::signbit(score)) *end++ = '-'; // "%.0f" of -0 is "-0"
        end = std::to_chars(end, buf + sizeof buf, static_cast<long long>(score)).ptr;
        return std::string(buf, end);
    }
    std::snprintf(buf, sizeof buf, "%.0f", score);
    return buf;
}

} // namespace game
