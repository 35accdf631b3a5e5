#include "defence/boss.h"

#include <cmath>
#include <numbers>

#include "content/tables.h"
#include "defence/level_select.h"
#include "defence/outcomes.h"
#include "defence/waves.h"
#include "runtime/real.h"
#include "runtime/world.h"
#include "shell/catch_test.h"
#include "shell/hud.h"

namespace game {
namespace {

// Left of its start position, a part of the figure moves right: 200 pixels
// in 100 frames after the room starts, 20 in 10 after each recoil.
void slideIn(rt::Instance& in) {
    if (rt::below(in.x, in.xstart)) in.x += kSlideStep;
}

double degreesTowards(double fromX, double fromY, double toX, double toY) {
    return std::atan2(-(toY - fromY), toX - fromX) * 180 / std::numbers::pi;
}

// A rocket still in the launcher can't be sent back. It has left the launcher
// once the square a paw catches it in is clear of the robot cat's strike box:
// then a paw resting on the robot cat, its launcher included, never catches a
// rocket, and every rocket sent back has flown clear and must fly back to
// strike. The slow rocket is out from the 8th frame after its launch and then
// stays in reach for 57 frames, the fast one from the 6th, for 31 frames: time
// enough for a child who is a quarter of a second late.
bool leftLauncher(const rt::Instance& rocket) {
    const objRobotCat* cat = rocket.world().first<objRobotCat>();
    if (!cat) return true;
    const double h = kRocketHalf;
    const rt::Rect reach{rocket.x - h, rocket.y - h, rocket.x + h, rocket.y + h};
    return !reach.overlaps(cat->box());
}

} // namespace

// ---- the controller --------------------------------------------------------------

objSpawnerLvl5::objSpawnerLvl5() {
    depth = kDepthHud;
}

void objSpawnerLvl5::onCreate() {
    hp = 100;
    baseHP = 100;
    world().sound().stopAll();
    world().sound().play("sfxCopyCat", true);
}

void objSpawnerLvl5::onBeginStep() {
    rt::World& w = world();
    if (baseHP <= 0) {
        w.create<objEnding>(x, y);
        destroy();
    }
    if (hp <= 0) {
        unlockLevel(w, "lvl5");
        for (objRocket* r : w.all<objRocket>()) r->destroy();
        for (objRocket1* r : w.all<objRocket1>()) r->destroy();
        for (objRobotCat* cat : w.all<objRobotCat>()) cat->timer[4] = 3;
        destroy();
    }
    // The view shakes while an explosion sounds, during the fight only.
    if (w.sound().isPlaying("sfxExplosion") && !removed()) {
        w.viewX = w.random().real(-2, 2);
        w.viewY = w.random().real(-2, 2);
    } else {
        w.viewX = w.viewY = 0;
    }
}

void objSpawnerLvl5::onDraw() {
    rt::World& w = world();
    if (!w.textSeen()) return;
    const double half = w.roomDef().width / 2.0;
    drawHudText(w, font0, "Robot Cat : " + scoreText(hp) + "%", half + 280, 8, rt::kWhite,
                rt::HAlign::Left, rt::VAlign::Top);
    drawHudText(w, font0, "House integrity : " + scoreText(baseHP) + "%", half + 8, 8, rt::kWhite,
                rt::HAlign::Left, rt::VAlign::Top);
}

// ---- the robot cat and its figure ------------------------------------------------

void objRobotCat::onCreate() {
    x -= kSlideIn;
    timer[0] = 120;
    imageSpeed = 0.3;
    smoke = 10;
}

void objRobotCat::onStep() {
    slideIn(*this);
}

void objRobotCat::onTimer(int index) {
    rt::World& w = world();
    switch (index) {
    case 0: // the charge: the eyes glow, the shot follows
        for (objRocketEyes* eyes : w.all<objRocketEyes>()) eyes->timer[0] = 1;
        timer[3] = 10;
        break;
    case 3: { // the shot
        const objSpawnerLvl5* fight = w.first<objSpawnerLvl5>();
        if (!fight || fight->hp <= 0) break;
        if (w.random().integer(0, 1) == 0)
            w.create<objRocket>(x, y);
        else
            w.create<objRocket1>(x, y);
        x -= kRecoil;
        for (objRobotEar* ear : w.all<objRobotEar>()) ear->x -= kRecoil;
        timer[0] = 120;
        break;
    }
    case 1: // struck
        setSprite("sprCatBlink");
        timer[2] = 30;
        break;
    case 2:
        setSprite("sprRobotCat");
        break;
    case 4: // the chain of explosions at its defeat
        if (smoke > 1) {
            w.create<objSmoke1>(w.random().real(x - 50, x + 100), w.random().real(y - 75, y + 75));
            timer[4] = 5;
            smoke -= 1;
        } else {
            w.create<objGameComplete>(w.roomDef().width / 2.0, w.roomDef().height / 2.0);
            for (objRobotEar* ear : w.all<objRobotEar>()) ear->destroy();
            for (objRocketEyes* eyes : w.all<objRocketEyes>()) eyes->destroy();
            destroy();
        }
        break;
    default:
        break;
    }
}

void objRobotEar::onCreate() {
    x -= kSlideIn;
}

void objRobotEar::onStep() {
    slideIn(*this);
}

void objRocketEyes::onCreate() {
    x -= kSlideIn;
    alpha = 0;
}

void objRocketEyes::onStep() {
    slideIn(*this);
}

void objRocketEyes::onTimer(int index) {
    if (index == 0) {
        alpha = 1;
        timer[1] = 6;
    } else if (index == 1) {
        alpha = 0;
    }
}

// ---- rockets ---------------------------------------------------------------------

template <int N> Rocket<N>::Rocket() {
    setSprite(kRockets[N].sprite);
    reactTo<objRobotCat>();
}

template <int N> void Rocket<N>::onCreate() {
    imageSpeed = 0.3;
    startPath(kRockets[N].path, kRockets[N].speed, rt::PathEnd::Stop, true);
    pathfollow = 1;
    world().template create<objSmokeWit>(x, y);
    world().sound().play("sfxShoot");
}

template <int N> void Rocket<N>::onStep() {
    rt::World& w = world();
    angle = direction();
    if (rt::atLeast(pathPosition, 1)) {
        w.create<objSmokeYellow>(x, y);
        w.sound().play("sfxExplosion");
        destroy();
        for (objSpawnerLvl5* fight : w.all<objSpawnerLvl5>()) fight->baseHP -= kRocketDamage;
    }
    if (pathfollow == 0) {
        x += kReturnPush;
        if (const objRobotCat* cat = w.first<objRobotCat>())
            setMotion(degreesTowards(x, y, cat->x, cat->y), kReturnSpeed);
    }
    if (!leftLauncher(*this)) return;
    // A tapped rocket stops where it stands; it flies back from the next frame.
    catchTest(*this, CatchTest{kRocketTouchPoints, kRocketHalf}, [&] {
        pathfollow = 0;
        endPath();
    });
}

template <int N> void Rocket<N>::onCollision(rt::Instance&) {
    if (pathfollow != 0) return;
    rt::World& w = world();
    w.create<objSmoke1>(x, y);
    for (objSpawnerLvl5* fight : w.all<objSpawnerLvl5>()) fight->hp -= kRocketDamage;
    for (objRobotCat* cat : w.all<objRobotCat>()) cat->timer[1] = 1;
    destroy();
    w.sound().play("sfxExplosion");
}

template struct Rocket<0>;
template struct Rocket<1>;

objSmoke1::objSmoke1() {
    setSprite("sprSmoke1");
}

void objSmoke1::onCreate() {
    imageSpeed = 0.8;
    world().sound().play("sfxExplosion");
}

} // namespace game
