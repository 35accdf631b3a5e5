// The browser build reads reals (input-script positions, saved numbers) with
// its own from_chars and writes them (saves, recorded scripts) with its own
// to_chars; a replay must read every text to the same double, stopping at the
// same character, and a save must hold the same text, as on the desktop.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/web/charconv_real.h"

namespace {

struct Case {
    const char* text;
    std::size_t used; // characters read
    bool ok;
};

TEST(WebFromChars, ReadsAsTheDesktopLibraryDoes) {
    const Case cases[] = {
        {"212", 3, true},
        {"-3.25", 5, true},
        {"0.1", 3, true},
        {"511.99999999999994", 18, true},
        {"1e3", 3, true},
        {"1E-2", 4, true},
        {"2.5e+1x", 6, true},
        {".5", 2, true},
        {"5.", 2, true},
        {"1e", 1, true}, // no exponent digits: the number stops before the e
        {"1e+", 1, true},
        {"12abc", 2, true},
        {"4.9406564584124654e-324", 23, true}, // the smallest subnormal
        {"2.2250738585072014e-308", 23, true},
        {"1.7976931348623157e308", 22, true},
        {"inf", 3, true},
        {"-Infinity", 9, true},
        {"nan", 3, true},
        {"", 0, false},
        {"-", 0, false},
        {".", 0, false},
        {"+5", 0, false},  // no plus sign
        {" 5", 0, false},  // no blanks
        {"0x10", 1, true}, // no hexadecimal: the 0 alone
        {"e5", 0, false},
        {"1e999", 5, false},  // overflows
        {"1e-999", 6, false}, // underflows to zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string s = c.text;
        double ours = -7, desktop = -7;
        const auto a = rt::web::fromCharsReal(s.data(), s.data() + s.size(), ours);
        const auto b = std::from_chars(s.data(), s.data() + s.size(), desktop);
        EXPECT_EQ(a.ptr - s.data(), static_cast<long>(c.used));
        EXPECT_EQ(a.ec == std::errc(), c.ok);
        EXPECT_EQ(a.ptr, b.ptr);
        EXPECT_EQ(a.ec, b.ec);
        if (std::isnan(desktop))
            EXPECT_TRUE(std::isnan(ours));
        else
            EXPECT_EQ(ours, desktop); // bit for bit, or the value left alone on an error
    }
}

TEST(WebFromChars, RoundsCorrectlyAtTheEdgeOfTwoDoubles) {
    // Halfway between 1 and the next double, and a hair above it.
    const std::string half = "1.00000000000000011102230246251565404236316680908203125";
    const std::string above = half + "1";
    double h = 0, a = 0;
    rt::web::fromCharsReal(half.data(), half.data() + half.size(), h);
    rt::web::fromCharsReal(above.data(), above.data() + above.size(), a);
    EXPECT_EQ(h, 1.0); // ties go to even
    EXPECT_EQ(a, std::nextafter(1.0, 2.0));
}

TEST(WebToChars, WritesAsTheDesktopLibraryDoes) {
    struct Written {
        double value;
        const char* shortest; // the fewest digits, plain or with an exponent
        const char* plain;
    };
    const Written cases[] = {
        {7, "7", "7"},
        {-3, "-3", "-3"},
        {0, "0", "0"},
        {-0.0, "-0", "-0"},
        {2.5, "2.5", "2.5"},
        {0.1, "0.1", "0.1"},
        {1.0 / 3, "0.3333333333333333", "0.3333333333333333"},
        {123456789, "123456789", "123456789"},
        {1e20, "1e+20", "100000000000000000000"},
        {1e23, "1e+23", "99999999999999991611392"}, // plain: the exact whole number
        {0.0001, "1e-04", "0.0001"},
        {0.00015, "0.00015", "0.00015"}, // plain on a tie with 1.5e-04
        {0.00001, "1e-05", "0.00001"},
        {1.5e300, "1.5e+300", nullptr},
        {5e-324, "5e-324", nullptr},
        {9007199254740993.0, "9007199254740992", "9007199254740992"},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.shortest);
        char ours[400], desktop[400];
        const auto a = rt::web::toCharsReal(ours, ours + sizeof ours, c.value, false);
        const auto b = std::to_chars(desktop, desktop + sizeof desktop, c.value);
        EXPECT_EQ(std::string(ours, a.ptr), c.shortest);
        EXPECT_EQ(std::string(ours, a.ptr), std::string(desktop, b.ptr));
        if (!c.plain) continue;
        const auto p = rt::web::toCharsReal(ours, ours + sizeof ours, c.value, true);
        const auto q =
            std::to_chars(desktop, desktop + sizeof desktop, c.value, std::chars_format::fixed);
        EXPECT_EQ(std::string(ours, p.ptr), c.plain);
        EXPECT_EQ(std::string(ours, p.ptr), std::string(desktop, q.ptr));
    }
}

TEST(WebToChars, EveryWrittenNumberReadsBackAndAShortBufferIsRefused) {
    std::uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        char ours[64], desktop[64];
        const auto a = rt::web::toCharsReal(ours, ours + sizeof ours, v, false);
        const auto b = std::to_chars(desktop, desktop + sizeof desktop, v);
        ASSERT_EQ(std::string(ours, a.ptr), std::string(desktop, b.ptr));
        double back = 0;
        rt::web::fromCharsReal(ours, a.ptr, back);
        ASSERT_EQ(back, v);
    }
    char tiny[3];
    EXPECT_EQ(rt::web::toCharsReal(tiny, tiny + sizeof tiny, 2.5e-7, false).ec,
              std::errc::value_too_large);
}

} // namespace
