// The browser build reads reals (input-script positions, saved numbers) with
// its own from_chars; a replay must read every text to the same double, and
// stop at the same character, as the desktop does.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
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

} // namespace
