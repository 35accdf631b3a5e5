/*
 * Drives the party screen with timers that each event arms again: 0 and 1 take turns flipping the
 * pulse, 2 releases a balloon every 10 frames, and 3 leaves after 300.
 */
#include "defence/cat_party.h"

#include "defence/outcomes.h"
#include "runtime/world.h"
#include "shell/rooms.h"

namespace game {

void objCatParty::onCreate() {
    timer[0] = 60;
    big = 1;
    timer[3] = 300;
    timer[2] = 10;
}

void objCatParty::onStep() {
    // Sixty steps of 0.03 swing the scale by about 1.8 each way.
    xscale += big == 1 ? 0.03 : -0.03;
    yscale = xscale;
}

void objCatParty::onTimer(int index) {
    switch (index) {
    case 0:
        big = 0;
        timer[1] = 60;
        break;
    case 1:
        big = 1;
        timer[0] = 59;
        break;
    case 2:
        world().create<objBalloon>(x, y);
        timer[2] = 10;
        break;
    case 3:
        world().goTo(rmSelect);
        break;
    default:
        break;
    }
}

} // namespace game
