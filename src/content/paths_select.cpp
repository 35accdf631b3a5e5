// The select screen's paths. The six icons fill two rows of three (220 px
// squares centred at x 212, 512, 812 and y 250, 530), which leaves lanes
// free around them: the top strip (y 0..140), the bottom strip (640..768),
// the corridor between the rows (360..420), the side margins (x 0..102,
// 922..1024) and the gaps between the columns (322..402, 622..702). The
// paths keep to the middle of those lanes, so the life of the screen never
// hides an icon.

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/tables.h"
#include "runtime/path.h"
#include "runtime/types.h"

namespace game {
namespace {

using Points = std::vector<rt::PathPoint>;

// Lane centres.
constexpr double kTop = 70, kCorridor = 390, kBottom = 704;
constexpr double kLeft = 51, kGapLeft = 362, kGapRight = 662, kRight = 973;

// A polyline whose corners are rounded off with a radius of about `radius`,
// so that whatever follows it turns smoothly instead of snapping round.
// Corners are drawn as quadratic curves between the two points where the
// rounding starts and ends; a closed line rounds every point.
Points rounded(const Points& corners, double radius, bool closed) {
    const std::size_t n = corners.size();
    Points out;
    auto cornerAt = [&](std::size_t i) {
        const rt::PathPoint& prev = corners[(i + n - 1) % n];
        const rt::PathPoint& p = corners[i];
        const rt::PathPoint& next = corners[(i + 1) % n];
        const double inLen = std::hypot(p.x - prev.x, p.y - prev.y);
        const double outLen = std::hypot(next.x - p.x, next.y - p.y);
        const double t = std::min({radius, inLen / 2, outLen / 2});
        const rt::PathPoint a{p.x - (p.x - prev.x) / inLen * t, p.y - (p.y - prev.y) / inLen * t};
        const rt::PathPoint b{p.x + (next.x - p.x) / outLen * t, p.y + (next.y - p.y) / outLen * t};
        constexpr int kSteps = 8;
        for (int s = 0; s <= kSteps; ++s) {
            const double u = double(s) / kSteps, v = 1 - u;
            out.push_back({v * v * a.x + 2 * u * v * p.x + u * u * b.x,
                           v * v * a.y + 2 * u * v * p.y + u * u * b.y});
        }
    };
    if (!closed) out.push_back(corners.front());
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) cornerAt(i);
    if (!closed) out.push_back(corners.back());
    return out;
}

} // namespace

void registerSelectPaths() {
    rt::PathTable& table = rt::paths();

    // The path mice snake up the screen: in along the bottom, up the right
    // margin, back through the corridor between the rows, up the left margin
    // and out along the top. The corridor is narrow, so its corners are tight.
    table.add(rt::Path("pSelectscreen",
                       rounded({{-50, kBottom},
                                {kRight, kBottom},
                                {kRight, kCorridor},
                                {kLeft, kCorridor},
                                {kLeft, kTop},
                                {rt::kCanvasWidth + 50.0, kTop}},
                               24, false),
                       false));

    // The butterflies circle the outer columns through the gaps between the
    // icons: one clockwise round the left column, the other anticlockwise
    // round the right one, half a lap apart. Both start flying to the right,
    // the way their pictures face, so that their first frame looks right too.
    table.add(rt::Path(
        "pSelectVlinder",
        rounded({{kGapLeft, kTop}, {kGapLeft, kBottom}, {kLeft, kBottom}, {kLeft, kTop}}, 36, true),
        false, true));
    table.add(rt::Path(
        "pSelectVlinder1",
        rounded({{kRight, kBottom}, {kRight, kTop}, {kGapRight, kTop}, {kGapRight, kBottom}}, 36,
                true),
        false, true));

    // The cool cat strolls in from the left along the bottom and out again,
    // drawn at three quarters of its picture so that it fits in the strip
    // below the icons, ears under their rims and paws on the screen's edge.
    constexpr double kCatY = 700;
    table.add(rt::Path("pathCoolCat", {{-100, kCatY}, {rt::kCanvasWidth + 100.0, kCatY}}, false));

    // The rating prompt glides slowly from right to left along the top strip.
    // It is a little taller than the strip, so it rides a few pixels high.
    constexpr double kRateY = 64;
    table.add(rt::Path("pathRate", {{rt::kCanvasWidth + 160.0, kRateY}, {-160, kRateY}}, false));
}

} // namespace game
