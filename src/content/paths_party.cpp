#include <cmath>
#include <numbers>
#include <vector>

#include "content/tables.h"
#include "runtime/path.h"

namespace game {
namespace {

// A little closed loop of a victory dance, followed relative to where the
// winner landed and carried on at its end: round and round in its corner.
std::vector<rt::PathPoint> loop(double rx, double ry, bool clockwise) {
    std::vector<rt::PathPoint> points;
    constexpr int kPoints = 8;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * std::numbers::pi * i / kPoints * (clockwise ? 1 : -1);
        points.push_back({rx * (std::cos(a) - 1), ry * std::sin(a)});
    }
    return points;
}

} // namespace

void registerPartyPaths() {
    rt::PathTable& table = rt::paths();
    table.add(rt::Path("pathWin1", loop(40, 30, true), true, true));
    table.add(rt::Path("pathWin2", loop(40, 30, false), true, true));
    table.add(rt::Path("pathWin3", loop(30, 40, true), true, true));
    table.add(rt::Path("pathWin4", loop(30, 40, false), true, true));
}

} // namespace game
