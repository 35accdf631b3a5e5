#pragma once
// Start-up: the platform's preparation, the intro with the launch counter,
// and the ad break that follows a finished game.

#include "runtime/instance.h"

namespace game {

// Prepares the platform once per launch.
struct init_reclame : rt::Instance {
    void onCreate() override;
};

// The intro picture: drops in, miaows, leaves to the left, then the hub.
struct objIntro : rt::Instance {
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
};

// Asks for a full-screen video ad when created; inert afterwards.
struct objBanner : rt::Instance {
    void onCreate() override;
};

// Counts one launch in "game.ini"; returns 1 when the rating prompt is due.
// The counter runs 1..7 and wraps to 0 on the eighth launch.
int countLaunch(rt::World& world);

} // namespace game
