#pragma once
// The laser dot: a dot darts about, turning at short random intervals and
// bouncing off the walls, and always sinking a little. A paw on it scores 10
// and leaves a flash of light that brings a new dot near the centre. Slow
// drifting dots keep it company and can never be caught.

#include "runtime/instance.h"

namespace game {

// The game dot. In rmGame3big it wears the big look, frame 2 of sprLaserdot.
struct objLaserdotGame : rt::Instance {
    double shift = 2; // pixels it sinks every frame, on top of its motion
    objLaserdotGame();
    void onCreate() override;
    void onTimer(int index) override;
    void onStep() override;
    void onCollision(rt::Instance& other) override;
};

// Caught with touch points 0 to 4 inside a square of half-size 64.
inline constexpr int kLaserdotTouchPoints = 5;
inline constexpr double kLaserdotHalf = 64;

// A dot caught by several paws at once brings several dots, and paws resting
// in the middle catch each new dot at once; past this many a flash brings
// none, or two resting paws would double the dots every flash.
inline constexpr int kMostDots = 12;

// The flash of a caught dot: fades out and then brings exactly one new dot.
struct objLightEnd : rt::Instance {
    objLightEnd() {
        setSprite("sprLightEnd");
        depth = -10; // over the dots it replaces
    }
    void onCreate() override;
    void onStep() override;
};

// A drifting decoration dot. Its drift flips between sinking and rising at
// every turn; the clock clears these at time-out.
struct objLaserdot : rt::Instance {
    double shift = 2;
    objLaserdot();
    void onCreate() override;
    void onTimer(int index) override;
    void onStep() override { y += shift; }
    void onCollision(rt::Instance& other) override;
};

// Silences what was playing and starts the laser-dot score from nothing.
struct objControl3 : rt::Instance {
    void onCreate() override;
};

} // namespace game
