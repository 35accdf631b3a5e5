#include "shell/hud.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "runtime/canvas.h"
#include "runtime/font.h"
#include "runtime/world.h"

namespace game {
namespace {

// The two outline colours: the art's outline brown, taken darker so that
// even the party's pure red reads on it, and a pale lemon, as light as white
// to the eye but not so light that the canvas gives it a drop shadow (a
// shadow under every stamp of the outline would smudge it).
constexpr rt::Color kDarkOutline{24, 16, 12};
constexpr rt::Color kLightOutline{255, 255, 90};

// Fonts this tall or taller get the thicker outline.
constexpr int kLargeFont = 40;

// Stamps on an outline's ring: at every 30 degrees the ring closes even at
// the dark rim's 5 pixels, with a quarter of the drawing a full disc takes.
constexpr int kRingSteps = 12;

double relativeLuminance(rt::Color c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

} // namespace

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

double contrastRatio(rt::Color a, rt::Color b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

rt::Color hudOutline(rt::Color text) {
    return contrastRatio(text, kDarkOutline) >= contrastRatio(text, kLightOutline) ? kDarkOutline
                                                                                   : kLightOutline;
}

void drawHudText(rt::World& w, int font, std::string_view text, double x, double y,
                 rt::Color colour, rt::HAlign h, rt::VAlign v, bool turned) {
    rt::Canvas& canvas = w.canvas();
    if (canvas.real() && !text.empty()) {
        const auto& fonts = rt::fonts().all();
        const bool large =
            font >= 0 && font < static_cast<int>(fonts.size()) && fonts[font].size >= kLargeFont;
        // The outline is the text itself, stamped in the outline colour at
        // whole-pixel steps on a ring around its place; the text drawn last
        // fills whatever the ring leaves inside. A light outline gets a dark
        // rim of its own, so that it does not melt into a pale backdrop.
        const int r = large ? 3 : 2;
        const rt::Color outline = hudOutline(colour);
        rt::TextDraw d;
        d.font = font;
        d.text = text;
        d.halign = h;
        d.valign = v;
        d.turned = turned;
        auto ring = [&](int radius, rt::Color c) {
            d.color = c;
            for (int k = 0; k < kRingSteps; ++k) {
                const double a = k * (2 * std::numbers::pi / kRingSteps);
                d.x = x - w.viewX + std::round(radius * std::cos(a));
                d.y = y - w.viewY + std::round(radius * std::sin(a));
                canvas.text(d);
            }
        };
        if (outline == kLightOutline) ring(r + 2, kDarkOutline);
        ring(r, outline);
    }
    w.drawText(font, text, x, y, colour, h, v, turned);
}

} // namespace game
