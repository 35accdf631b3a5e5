/*
 * Frames the canvas with four stretched objWall placements; the top and bottom ones run 200 px
 * past both sides, so the corners are closed too.
 */
#include "shell/walls.h"

#include "runtime/placement.h"

namespace game {

void addBoundaryWalls(std::vector<rt::Placement>& placed) {
    constexpr double t = 200; // thickness
    auto wall = [&](double x, double y, double w, double h) {
        placed.push_back(rt::at<objWall>(x, y, [w, h](objWall& o) {
            // A thickness of 200 gives a scale of 2.
            o.xscale = w / 100;
            o.yscale = h / 100;
        }));
    };
    wall(-t, -t, rt::kCanvasWidth + 2 * t, t);
    wall(-t, rt::kCanvasHeight, rt::kCanvasWidth + 2 * t, t);
    wall(-t, 0, t, rt::kCanvasHeight);
    wall(rt::kCanvasWidth, 0, t, rt::kCanvasHeight);
}

} // namespace game
