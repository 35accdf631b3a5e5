#include "catgames/butterflies.h"

#include <cmath>
#include <numbers>

#include "catgames/results.h"
#include "content/tables.h"
#include "runtime/real.h"
#include "runtime/world.h"
#include "shell/catch_test.h"
#include "shell/globals.h"
#include "shell/hud.h"
#include "shell/startup.h"

namespace game {
namespace {

constexpr int kFirstSpawn = 60;      // frames of calm before the first butterfly
constexpr int kSpawnEvery = 150;     // frames between later spawn ticks
constexpr double kSpawnMargin = 300; // butterflies rise from the middle of the bottom edge
constexpr double kStartLives = 3;

// The butterfly art draws the head at the top of the picture, that is facing
// 90 degrees; turning by the direction less this makes the head lead the way.
constexpr double kArtHeading = 90;

} // namespace

// ---- controller -------------------------------------------------------------

void objController::onCreate() {
    world().sound().stopAll();
    world().sound().play("sfxMiauw");
    G(*this).current_score2 = 0;
    timer[0] = kFirstSpawn;
    G(*this).lives = kStartLives;
}

void objController::onTimer(int index) {
    if (index != 0 || world().exists<objTable2>()) return;
    rt::Random& random = world().random();
    const rt::RoomDef& room = world().roomDef();
    const int n = random.integer(0, 2);
    for (int i = 0; i < n; ++i) {
        const bool second = random.integer(0, 1) == 1;
        const double bx = random.real(kSpawnMargin, room.width - kSpawnMargin);
        if (second)
            world().create<objVlinder2>(bx, room.height);
        else
            world().create<objVlinder1>(bx, room.height);
    }
    timer[0] = kSpawnEvery;
}

void objController::onStep() {
    Globals& g = G(*this);
    if (g.lives >= 0) return;
    g.lives = 0;
    const rt::RoomDef& room = world().roomDef();
    world().create<objTable2>(room.width / 2.0, room.height / 2.0);
    world().create<objBanner>(x, y);
    destroy();
}

void objController::onDraw() {
    const Globals& g = G(*this);
    if (world().textSeen())
        drawHudText(world(), font0, "Butterfly Touch : " + scoreText(g.current_score2), 400, 20,
                    rt::kWhite, rt::HAlign::Left, rt::VAlign::Top);
    drawHudText(world(), font0, "Lives : ", 50, 20, rt::kWhite, rt::HAlign::Left, rt::VAlign::Top);
    // The icons' row is laid out by their top-left corners, so that the first
    // cat sits after the label rather than on it, whatever the icon's origin.
    static const rt::Sprite& icon = rt::sprites().get("sprLivesCat");
    for (int i = 0; i < g.lives; ++i)
        world().drawSprite(icon, imageIndex, 130 + i * icon.width + icon.originX,
                           35 + icon.originY);
}

// ---- butterflies --------------------------------------------------------------

template <int N> void Vlinder<N>::onCreate() {
    rt::Random& random = world().random();
    imageSpeed = 0.3;
    setSprite(kVlinders[N].looks[random.integer(0, 1)]);
    const rt::Path& flight = rt::paths().get(kFlightPaths[random.integer(0, 2)]);
    startPath(flight, kVlinders[N].speed, rt::PathEnd::Stop, false);
    // Face the way the path leaves, so that the butterfly is not drawn sideways
    // in the frame before it has moved.
    const rt::PathPoint a = flight.at(0), b = flight.at(kVlinders[N].speed / flight.length());
    setDirection(std::atan2(a.y - b.y, b.x - a.x) * 180 / std::numbers::pi);
    angle = direction() - kArtHeading;
}

template <int N> void Vlinder<N>::onStep() {
    angle = direction() - kArtHeading;
    if (rt::atLeast(pathPosition, 1)) {
        G(*this).lives -= 1;
        destroy();
    }
    catchTest<objTable2>(*this, CatchTest{kVlinderTouchPoints, kVlinderHalf}, [this] {
        world().sound().play("sfxVlinder");
        G(*this).current_score2 += 1;
        world().template create<objVlinderWeg>(x, y).angle = angle;
        destroy();
    });
}

template struct Vlinder<0>;
template struct Vlinder<1>;

void objVlinderWeg::onStep() {
    if (rt::above(alpha, 0))
        alpha -= 0.05;
    else
        destroy();
}

} // namespace game
