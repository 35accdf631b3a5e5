/*
 * Closes a match: signs pulse and then wake the buttons, while stars start one another. The sign's
 * timer drives the order, since its last firing sets the buttons' timers and destroys the sign. A
 * button ignores taps until its own timer has cleared the lock.
 */
#include "party/match_result.h"

#include "runtime/physics.h"
#include "runtime/real.h"
#include "runtime/world.h"
#include "shell/rooms.h"

namespace game {
namespace {

constexpr int kPulseEvery = 15;  // frames
constexpr int kPulseFrames = 5;  // to full size
constexpr int kSlideFrames = 15; // the buttons' slide
constexpr double kStarFling = 1400;
constexpr double kStarFade = 0.03; // alpha a frame

void pulse(rt::Instance& sign) {
    sign.world().tween(sign, rt::TweenProperty::Scale, 1, 1.2, kPulseFrames, rt::Ease::Shared);
}

} // namespace

void objWinner::onCreate() {
    imageSpeed = 0;
    // The silence has to come before the victory sound, or it would cut that off too.
    world().sound().stopAll();
    pulse(*this);
    timer[0] = kPulseEvery;
    count = 0;
    world().sound().play("sfxVictory");
}

void objWinner::onTimer(int index) {
    if (index != 0) return;
    rt::World& w = world();
    // onCreate gives the first pulse and this branch three more, at 15, 30 and 45 frames. At 60
    // the sign opens the buttons and goes.
    if (count < 3) {
        pulse(*this);
        timer[0] = kPulseEvery;
        count += 1;
        return;
    }
    for (objPlay* b : w.all<objPlay>()) b->timer[0] = 1;
    for (objMenu* b : w.all<objMenu>()) b->timer[0] = 1;
    if (!w.exists<obj_banner>()) w.create<obj_banner>(x, y);
    destroy();
}

void objWinnerStar::onCreate() {
    rt::World& w = world();
    alpha = 1;
    rt::Physics* ph = w.physics();
    if (ph) {
        rt::BodyDesc d;
        d.shape = rt::Shape::Circle;
        d.x = x;
        d.y = y;
        d.radius = 16;
        d.density = 170;
        d.linearDamping = 1;
        body = ph->create(d, kind(), this); // no contact pair names a star
        // The impulse below is local to the body, so the rotation must be set first to decide its
        // direction.
        ph->setRotation(body, w.random().real(0, 360));
        ph->applyLocalImpulse(body, {0, kStarFling});
        angle = -ph->rotation(body);
    }
    timer[0] = 10;
}

void objWinnerStar::onTimer(int index) {
    if (index != 0) return;
    rt::World& w = world();
    // The next star uses xstart because this one has drifted away. Each firing makes one star, so
    // a chain does not branch, and no count ends it.
    w.create<objWinnerStar>(xstart, w.random().choose({384.0 + 150, 384.0 - 150}));
}

void objWinnerStar::onStep() {
    alpha -= kStarFade;
    if (rt::atMost(alpha, 0)) destroy();
}

template <int N> void MatchButton<N>::onTimer(int index) {
    if (index != 0) return;
    // The lock opens as the slide begins, so a tap already counts while the button is moving.
    lock = 0;
    world().tweenPosition(*this, x, y, kMatchButtons[N].slideTo, y, kSlideFrames, rt::Ease::Shared);
}

template <int N> void MatchButton<N>::onTap() {
    if (lock != 0) return;
    world().sound().play("sfxClick");
    if (kMatchButtons[N].rematch)
        world().restart();
    else
        world().goTo(rmSelect);
}

template struct MatchButton<0>;
template struct MatchButton<1>;

} // namespace game
