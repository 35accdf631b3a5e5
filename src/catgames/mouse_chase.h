#pragma once
// Mouse chase: mice run in straight lines, turn to a compass direction every
// two seconds and squeak off the walls. A paw on a mouse scores 10, makes every
// later mouse a little faster and leaves a smoke puff that brings a new mouse.

#include "runtime/instance.h"
#include "shell/catch_test.h"

namespace game {

// Caught with touch points 0 to 4 inside a square of half-size 64.
inline constexpr CatchTest kMouseCatch{5, 64};
inline constexpr double kFirstMouseSpeed = 15; // pixels per frame, when the clock starts
// The walls hold prey up to this speed; later mice run no faster, however
// many catches raised the speed before them.
inline constexpr double kFastestMouse = 60;
// A catch by several paws at once brings several mice; past this many a
// puff brings none, so a paw resting with two contact points cannot fill the
// floor with mice.
inline constexpr int kMostMice = 12;

struct objMouse : rt::Instance {
    objMouse();
    void onCreate() override;
    void onTimer(int index) override;
    void onStep() override;
    void onCollision(rt::Instance& other) override;
};

struct objSmoke : rt::Instance {
    objSmoke() {
        setSprite("sprSmoke");
        depth = -1; // over the mice
    }
    void onCreate() override { imageSpeed = 0.8; }
    void onAnimationEnd() override;
};

} // namespace game
