// A seed plays the same game on every platform: the generator's numbers are
// its own, not left to a C++ library's distributions. On the desktop they
// must stay exactly what its library gave before, or recorded runs and
// bug reports would no longer replay.

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <random>

#include "runtime/random.h"

namespace {

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

TEST(Random, DrawsWhatTheDesktopLibraryDrew) {
    struct Range {
        int lo, hi;
    };
    // Choices of two, four and five values, dice, the whole int range.
    const Range ranges[] = {{0, 1}, {0, 3}, {0, 4}, {1, 6}, {-50, 100}, {INT_MIN, INT_MAX}};
    for (const std::uint64_t seed : {1ull, 5ull, 9ull, 123456789ull}) {
        rt::Random ours(seed);
        std::mt19937_64 engine(splitmix(seed));
        for (int i = 0; i < 2000; ++i) {
            const Range r = ranges[i % std::size(ranges)];
            if (i % 3 == 0) {
                const double got = ours.real(-30, 1024);
                EXPECT_EQ(got, std::uniform_real_distribution<double>(-30, 1024)(engine));
                EXPECT_GE(got, -30);
                EXPECT_LT(got, 1024);
            } else {
                const int got = ours.integer(r.lo, r.hi);
                ASSERT_EQ(got, std::uniform_int_distribution<int>(r.lo, r.hi)(engine))
                    << "seed " << seed << " draw " << i;
                EXPECT_GE(got, r.lo);
                EXPECT_LE(got, r.hi);
            }
        }
    }
}

TEST(Random, EmptyRangesGiveTheirLowEndWithoutDrawing) {
    rt::Random a(7), b(7);
    EXPECT_EQ(a.integer(3, 3), 3);
    EXPECT_EQ(a.integer(5, 2), 5);
    EXPECT_EQ(a.real(2.5, 2.5), 2.5);
    EXPECT_EQ(a.real(4, 1), 4);
    EXPECT_EQ(a.integer(0, 1000), b.integer(0, 1000)); // nothing was drawn above
}

} // namespace
