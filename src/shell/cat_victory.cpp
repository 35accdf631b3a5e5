#include "shell/cat_victory.h"

#include "runtime/real.h"

namespace game {
namespace {
constexpr double kPulseStep = 0.03; // scale per frame
// Each pulse shrinks one frame longer than it grew, so the cat ends every
// pulse a little smaller; below half its size it stops shrinking, or it would
// pass through nothing and come back mirrored and ever larger.
constexpr double kSmallestCat = 0.5;
} // namespace

void objCatVictory::onCreate() {
    timer[0] = 60;
    big = 1;
}

void objCatVictory::onStep() {
    if (big == 1)
        xscale += kPulseStep;
    else
        xscale = rt::atMost(xscale - kPulseStep, kSmallestCat) ? kSmallestCat : xscale - kPulseStep;
    yscale = xscale;
}

void objCatVictory::onTimer(int index) {
    if (index == 0) {
        timer[1] = 60;
        big = 0;
    } else if (index == 1) {
        timer[0] = 59;
        big = 1;
    }
}

} // namespace game
