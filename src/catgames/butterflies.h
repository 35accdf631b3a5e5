#pragma once
// Butterfly touch: butterflies rise from the bottom edge along one of three
// flight paths. A paw on one catches it for a point; one that reaches the end
// of its path escapes and costs a life. The fourth escape ends the game.

#include "runtime/instance.h"

namespace game {

// The game's controller: spawn tick (timer 0), score and lives on the HUD, and
// the hand-over to the results table when the lives run out.
struct objController : rt::Instance {
    objController() { depth = -100; } // the HUD lies over everything that flies
    void onCreate() override;
    void onTimer(int index) override;
    void onStep() override;
    void onDraw() override;
};

// The two butterfly kinds share one design; this row is what differs.
struct VlinderRow {
    const char* kind;
    const char* looks[2]; // one of them, with equal chance
    double speed;         // pixels per frame along the path
};
inline constexpr VlinderRow kVlinders[] = {
    {"objVlinder1", {"sprVlinder1", "sprVlinder2"}, 5},
    {"objVlinder2", {"sprVlinder3", "sprVlinder4"}, 3},
};

// The three flight paths, all relative to where a butterfly is created.
inline constexpr const char* kFlightPaths[] = {"pVlinder1", "pVlinder2", "pVlinder3"};

// Caught with touch points 0 to 4 inside a square of half-size 40.
inline constexpr int kVlinderTouchPoints = 5;
inline constexpr double kVlinderHalf = 40;

template <int N> struct Vlinder : rt::Instance {
    static constexpr const char* kName = kVlinders[N].kind;
    Vlinder() { setSprite(kVlinders[N].looks[0]); }
    void onCreate() override;
    void onStep() override;
};
using objVlinder1 = Vlinder<0>;
using objVlinder2 = Vlinder<1>;

// A caught butterfly fading out where it was caught: gone in its 21st frame.
struct objVlinderWeg : rt::Instance {
    objVlinderWeg() { setSprite("sprVlinderWeg"); }
    void onCreate() override {
        imageSpeed = 0.3;
        alpha = 1;
    }
    void onStep() override;
};

// A cloud drifting slowly left over the meadow, behind the butterflies.
struct objWolk : rt::Instance {
    objWolk() {
        setSprite("sprWolk");
        depth = 100;
    }
    void onCreate() override { setHspeed(-0.03); }
    void onOutsideRoom() override { destroy(); }
};

} // namespace game
