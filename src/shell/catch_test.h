#pragma once
// The one touch catch test of every catchable kind: a paw (or finger) held
// strictly inside the open square around the prey's origin catches it. Each
// held touch point inside the square is a catch of its own, so two paws on one
// mouse catch it twice in the same frame.

#include <type_traits>

#include "runtime/instance.h"
#include "runtime/world.h"

namespace game {

// Touch points 0..points-1 are tested in ascending order; the square has
// half-size `half` and is open on all four sides.
struct CatchTest {
    int points;
    double half;
};

// No guard: the test always runs.
struct NoGuard;

namespace detail {
template <class Guard> bool guarded(const rt::World& world) {
    if constexpr (std::is_same_v<Guard, NoGuard>) {
        (void)world;
        return false;
    } else {
        return world.exists<Guard>();
    }
}
} // namespace detail

// Unless an instance of Guard exists, calls onHit() once for every held touch
// point strictly inside the square around the prey's position (x, y). The
// prey's position is read once: a hit that removes the prey still lets the
// remaining touch points test the same square. Returns the number of hits.
template <class Guard = NoGuard, class OnHit>
int catchTest(rt::Instance& prey, const CatchTest& params, OnHit&& onHit) {
    rt::World& world = prey.world();
    if (detail::guarded<Guard>(world)) return 0;
    const double px = prey.x, py = prey.y, h = params.half;
    const rt::Input& in = world.input();
    int hits = 0;
    for (int k = 0; k < params.points; ++k) {
        if (!in.held(k)) continue;
        const double tx = in.x(k), ty = in.y(k);
        if (px - h < tx && tx < px + h && py - h < ty && ty < py + h) {
            ++hits;
            onHit();
        }
    }
    return hits;
}

} // namespace game
