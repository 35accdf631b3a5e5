/*
 * Runs the mice of the chase, from one catch to the next mouse. A caught mouse raises the score
 * and the shared speedo, then leaves smoke, and the end of the smoke's animation creates a mouse
 * that reads the raised speed.
 */
#include "catgames/mouse_chase.h"

#include <algorithm>

#include "catgames/results.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/walls.h"

namespace game {
namespace {

constexpr int kTurnEvery = 60;       // frames
constexpr double kSpawnMargin = 200; // a new mouse starts this far inside the edges

} // namespace

objMouse::objMouse() {
    setSprite("sprMouse");
    reactTo<objWall>();
}

void objMouse::onCreate() {
    const Globals& g = G(*this);
    // Only the speed used is capped; speedo itself goes on rising with each catch. Mice already
    // running keep the speed they started with.
    setMotion(world().random().real(0, 360), std::min(g.speedo, kFastestMouse));
    if (g.mouseblack == 1) {
        imageSpeed = 0.5;
        setSprite("sprMouseBlack");
    } else {
        imageSpeed = 0.3;
    }
    timer[0] = kTurnEvery;
    angle = direction();
}

void objMouse::onTimer(int index) {
    if (index != 0) return;
    // One of the eight compass directions: a turn never stops a mouse.
    setDirection(world().random().choose({0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0}));
    timer[0] = kTurnEvery;
    xscale = yscale = 1;
    angle = direction();
}

void objMouse::onStep() {
    // The picture is turned to the current direction every frame, so it follows changes made
    // outside the turn timer.
    angle = direction();
    catchTest<objTable>(*this, kMouseCatch, [this] {
        rt::World& w = world();
        Globals& g = G(w);
        w.sound().play("sfxMousehit");
        g.current_score += 10;
        g.speedo += 1;
        w.create<objSmoke>(x, y);
        destroy();
    });
}

void objMouse::onCollision(rt::Instance& other) {
    if (!other.solid()) return;
    world().bounceSolid(*this);
    world().sound().play("sfxMouseSqueak");
    xscale = yscale = 1;
    // Read after the bounce, which has changed the direction.
    angle = direction();
}

void objSmoke::onAnimationEnd() {
    rt::World& w = world();
    if (w.count<objMouse>() < kMostMice) {
        // In a room 1024 wide this gives 200 to 824.
        const double mx = w.random().real(kSpawnMargin, w.roomDef().width - kSpawnMargin);
        const double my = w.random().real(kSpawnMargin, w.roomDef().height - kSpawnMargin);
        w.create<objMouse>(mx, my);
    }
    destroy();
}

} // namespace game
