#include "content/tables.h"
#include "runtime/path.h"

namespace game {

// The butterflies' flight paths. Each starts at (0, 0), where a butterfly is
// created on the bottom edge, and is followed relative to that point. Every
// path rises more than the room is high, so the end lies above the top edge
// and a butterfly that gets there has escaped. Sideways they stay within 280
// pixels of the start, which keeps a butterfly born between x 300 and 724 on
// the screen all the way up.
void registerCatGamePaths() {
    rt::PathTable& table = rt::paths();
    // A lazy S: out to the left, back across to the right, and off to the left.
    table.add(rt::Path("pVlinder1",
                       {{0, 0},
                        {-110, -130},
                        {-60, -280},
                        {120, -400},
                        {200, -540},
                        {60, -680},
                        {-120, -800},
                        {-140, -940}},
                       true));
    // Up to the right, one loop back on itself, then a long glide to the left.
    table.add(rt::Path("pVlinder2",
                       {{0, 0},
                        {140, -110},
                        {240, -250},
                        {170, -380},
                        {40, -350},
                        {50, -230},
                        {180, -260},
                        {240, -420},
                        {130, -600},
                        {-60, -730},
                        {-40, -940}},
                       true));
    // A fluttering zig-zag that keeps to the left of its start.
    table.add(rt::Path("pVlinder3",
                       {{0, 0},
                        {-80, -90},
                        {-20, -190},
                        {-160, -290},
                        {-100, -410},
                        {-250, -520},
                        {-190, -650},
                        {-50, -760},
                        {-90, -940}},
                       true));
}

} // namespace game
