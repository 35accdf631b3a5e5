/*
 * Moves the laser dots and keeps the game supplied with them. A caught game dot adds to the score,
 * leaves a flash where it was and destroys itself; when the flash has faded it creates the next
 * game dot, which starts the round again. The drifting dots move in a similar way but take no part
 * in that cycle.
 */
#include "catgames/laser_dot.h"

#include <cmath>

#include "catgames/results.h"
#include "runtime/real.h"
#include "runtime/world.h"
#include "shell/catch_test.h"
#include "shell/globals.h"
#include "shell/rooms.h"
#include "shell/walls.h"

namespace game {
namespace {

// A whole number of degrees; 0 and 360 both point right.
double wholeDirection(rt::Random& random) {
    // Rounding gives 0 only the draws below 0.5 and 360 only those from 359.5 up, so the two
    // halves together make pointing right as wide a target as any other degree.
    return std::round(random.real(0, 360));
}

// Keeps a new dot's flash and its first darts clear of the walls.
constexpr double kRespawnMargin = 300;

void bounceOffWall(rt::Instance& dot, rt::Instance& other) {
    if (other.solid()) dot.world().bounceSolid(dot);
}

} // namespace

// ---- the game dot -------------------------------------------------------------

objLaserdotGame::objLaserdotGame() {
    setSprite("sprLaserdotGame");
    reactTo<objWall>();
}

void objLaserdotGame::onCreate() {
    rt::Random& random = world().random();
    const double direction = wholeDirection(random);
    setMotion(direction, 40);
    timer[0] = 20 + random.real(0, 50);
    imageSpeed = 0;
    shift = 2;
    imageIndex = 1;
    // The frame is chosen again because the big look sits at another index; an imageSpeed of 0
    // then holds it there.
    if (world().room() == rmGame3big) {
        setSprite("sprLaserdot");
        imageIndex = 2;
    }
}

void objLaserdotGame::onTimer(int index) {
    if (index != 0) return;
    rt::Random& random = world().random();
    setDirection(wholeDirection(random));
    // Each later leg lasts 5 to 25 frames at a speed of 30 to 60, against 20 to 70 frames at 40
    // for the first.
    timer[0] = 5 + random.real(0, 20);
    setSpeed(30 + random.real(0, 30));
}

void objLaserdotGame::onStep() {
    // Added to the position and not to the motion, so a bounce or a turn does not change the
    // sinking.
    y += shift;
    catchTest<objTable3>(*this, CatchTest{kLaserdotTouchPoints, kLaserdotHalf}, [this] {
        G(*this).current_score3 += 10;
        world().create<objLightEnd>(x, y);
        destroy();
    });
}

void objLaserdotGame::onCollision(rt::Instance& other) {
    bounceOffWall(*this, other);
}

// ---- the flash ------------------------------------------------------------------

void objLightEnd::onCreate() {
    alpha = 1;
    world().sound().play("sfxLight");
}

void objLightEnd::onStep() {
    // Five steps of 0.2 bring alpha from 1 to about 0; the new dot comes in the frame that finds
    // it no longer above 0.
    if (rt::above(alpha, 0)) {
        alpha -= 0.2;
        return;
    }
    rt::World& w = world();
    // With 11 game dots present a flash still adds one, with 12 it adds none, and it goes away in
    // both cases.
    if (w.count<objLaserdotGame>() < kMostDots) {
        const rt::RoomDef& room = w.roomDef();
        const double nx = w.random().real(kRespawnMargin, room.width - kRespawnMargin);
        const double ny = w.random().real(kRespawnMargin, room.height - kRespawnMargin);
        w.create<objLaserdotGame>(nx, ny);
    }
    destroy();
}

// ---- the drifting dot -------------------------------------------------------------

objLaserdot::objLaserdot() {
    setSprite("sprLaserdotDrift");
    depth = 10; // under the game dot and the menu's buttons
    reactTo<objWall>();
}

void objLaserdot::onCreate() {
    rt::Random& random = world().random();
    const double speed = 3 + random.real(0, 2);
    setMotion(wholeDirection(random), speed);
    timer[0] = 20 + random.real(0, 50);
    imageSpeed = 0;
    shift = 2;
    imageIndex = 2;
}

void objLaserdot::onTimer(int index) {
    if (index != 0) return;
    rt::Random& random = world().random();
    setDirection(wholeDirection(random));
    timer[0] = 5 + random.real(0, 150);
    setSpeed(5 + random.real(0, 5));
    // Flips 2 to -2 and back at each turn, so the drift does not build up in one direction.
    shift = -shift;
}

void objLaserdot::onCollision(rt::Instance& other) {
    bounceOffWall(*this, other);
}

// ---- the silencer -----------------------------------------------------------------

void objControl3::onCreate() {
    world().sound().stopAll();
    G(*this).current_score3 = 0;
}

} // namespace game
