#include <vector>

#include "content/tables.h"
#include "runtime/path.h"

namespace game {
namespace {

using rt::PathPoint;

// Appends a cubic Bezier segment from `a` (already in the list) to `b`.
void cubic(std::vector<PathPoint>& out, PathPoint a, PathPoint c1, PathPoint c2, PathPoint b) {
    constexpr int kSteps = 32;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = i / double(kSteps), u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        out.push_back({w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * b.x,
                       w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * b.y});
    }
}

// The centre line of the road the level backdrops draw,
// "M-30 610 C120 610 170 450 320 450 S450 650 620 650 S780 470 942 468":
// from off-screen left to the bottom of the house's door.
std::vector<PathPoint> road() {
    const PathPoint p0{-30, 610}, p1{320, 450}, p2{620, 650}, p3{942, 468};
    std::vector<PathPoint> points{p0};
    cubic(points, p0, {120, 610}, {170, 450}, p1);
    // An "S" segment's first control point mirrors the last one about its start.
    cubic(points, p1, {2 * p1.x - 170, 2 * p1.y - 450}, {450, 650}, p2);
    cubic(points, p2, {2 * p2.x - 450, 2 * p2.y - 650}, {780, 470}, p3);
    return points;
}

} // namespace

void registerDefencePaths() {
    rt::PathTable& table = rt::paths();
    // Both kinds of mouse run the one road to the door; the hard ones only
    // run it faster.
    table.add(rt::Path("pGame4Path1", road(), false));
    table.add(rt::Path("pGame4Hard", road(), false));
    // The robot cat's rockets, from the launcher on its back to the house's
    // wall: a high, slow arc and a lower swoop for the fast rocket.
    table.add(rt::Path("pGame4Rocket",
                       {{220, 396}, {300, 260}, {470, 160}, {700, 130}, {870, 230}, {918, 400}},
                       true));
    table.add(rt::Path(
        "pGame4Rocket1",
        {{220, 396}, {330, 280}, {480, 270}, {630, 340}, {770, 230}, {890, 300}, {918, 410}},
        true));
}

} // namespace game
