/*
 * Stores the play length of a tapped button in the playtime global, which the pulsing marker reads
 * every step to stand over the chosen button.
 */
#include "shell/play_time.h"

#include "runtime/world.h"
#include "shell/globals.h"

namespace game {
namespace {

constexpr double kRest = 1, kPulsed = 1.1;      // the marker's scale
constexpr int kFirstGrow = 10, kHalfPulse = 15; // frames

// Only x is copied, so the marker keeps its own y; without such a button it stays put.
template <class Button> void followButton(objSelectSmall& marker) {
    if (const Button* b = marker.world().first<Button>()) marker.x = b->x;
}

} // namespace

void playTimeTap(rt::Instance& button) {
    Globals& g = G(button);
    button.world().sound().play("sfxClick");
    switch (button.frame()) {
    case 0:
        g.playtime = 1;
        break;
    case 1:
        g.playtime = 2;
        break;
    case 2:
        g.playtime = 3;
        break;
    default:
        break;
    }
}

void objSelectSmall::onCreate() {
    world().tween(*this, rt::TweenProperty::Scale, kRest, kPulsed, kFirstGrow);
    timer[0] = kFirstGrow;
}

// The timers set each other off as each tween ends: 10 frames of first growth, then 15 shrinking
// and 15 growing, over and over.
void objSelectSmall::onTimer(int index) {
    if (index == 0) {
        world().tween(*this, rt::TweenProperty::Scale, kPulsed, kRest, kHalfPulse);
        timer[1] = kHalfPulse;
    } else if (index == 1) {
        world().tween(*this, rt::TweenProperty::Scale, kRest, kPulsed, kHalfPulse);
        timer[0] = kHalfPulse;
    }
}

void objSelectSmall::onStep() {
    const double choice = G(*this).playtime;
    // While playtime is still 0, no button matches and the marker does not move.
    if (choice == 1)
        followButton<objPlayTime>(*this);
    else if (choice == 2)
        followButton<objPlayTime2>(*this);
    else if (choice == 3)
        followButton<objPlayTime3>(*this);
}

} // namespace game
