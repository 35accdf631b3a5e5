// Values stepped by a real amount every frame reach their bound in the step
// that exact arithmetic gives, not one step early or late.

#include "runtime/real.h"

#include <gtest/gtest.h>

namespace {

TEST(RealSteps, ASteppedValueReachesItsBoundInTheExactStep) {
    enum class Until { NotAbove, Below, AtLeast };
    struct Case {
        const char* name;
        double start, step, bound;
        Until until;
        int steps; // by exact arithmetic
    };
    const Case cases[] = {
        // A fade by 0.2 is at 0 after five steps; plain doubles leave 5.55e-17.
        {"flash fade", 1, -0.2, 0, Until::NotAbove, 5},
        {"butterfly fade", 1, -0.05, 0, Until::NotAbove, 20},
        {"tenths", 1, -0.1, 0, Until::NotAbove, 10},
        {"scale pulse", 1, -0.03, 0.4, Until::NotAbove, 20},
        {"growing scale", 0.1, 0.03, 1, Until::AtLeast, 30},
        // Seconds at 30 frames a second: exactly 1 after 1770 steps, below it after 1771.
        {"a minute of frames", 60, -1.0 / 30, 1, Until::Below, 1771},
        {"kick-off second", 1, -1.0 / 30, 1, Until::Below, 1},
        {"path position", 0, 0.01, 1, Until::AtLeast, 100},
        {"path of 3 px steps over 700 px", 0, 3.0 / 700, 1, Until::AtLeast, 234},
    };
    for (const Case& c : cases) {
        double v = c.start;
        int n = 0;
        auto done = [&] {
            switch (c.until) {
            case Until::NotAbove:
                return rt::atMost(v, c.bound);
            case Until::Below:
                return rt::below(v, c.bound);
            case Until::AtLeast:
                return rt::atLeast(v, c.bound);
            }
            return true;
        };
        while (!done() && n < 100000) {
            v += c.step;
            ++n;
        }
        EXPECT_EQ(n, c.steps) << c.name;
    }
}

TEST(RealSteps, ComparisonsStillSeeRealDifferences) {
    EXPECT_TRUE(rt::above(1e-6, 0)) << "a millionth is not a rounding error";
    EXPECT_TRUE(rt::below(0.999999, 1));
    EXPECT_FALSE(rt::above(5.55e-17, 0));
    EXPECT_TRUE(rt::same(1e6 + 1e-4, 1e6)) << "the slack grows with the size of the value";
    EXPECT_FALSE(rt::same(1e6 + 1, 1e6));
    EXPECT_EQ(rt::snapWhole(7.999999999999), 8);
    EXPECT_EQ(rt::snapWhole(7.5), 7.5);
}

} // namespace
