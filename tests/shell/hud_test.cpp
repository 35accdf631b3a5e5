// The HUD's number text prints every value as "%.0f" does, whole numbers
// through their own quick path included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "shell/hud.h"

namespace {

TEST(ScoreText, PrintsAsTheFloatFormatterDoes) {
    const double values[] = {0,
                             -0.0,
                             7,
                             -7,
                             59,
                             1e15,
                             -123456789012,
                             0x1p53 - 1,
                             0x1p53,
                             1e300,
                             0.5,
                             1.5,
                             2.5,
                             -0.4,
                             99.99,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (const double v : values) {
        char want[400];
        std::snprintf(want, sizeof want, "%.0f", v);
        EXPECT_EQ(game::scoreText(v), want) << v;
    }
}

} // namespace
