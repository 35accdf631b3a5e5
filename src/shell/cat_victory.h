#pragma once
// The pulsing cat that celebrates: a new record in the cat games, a won
// defence level. Shared by every game that celebrates.

#include "runtime/instance.h"

namespace game {

// Over the results cards and the level-complete panels, behind their buttons.
inline constexpr int kDepthCatVictory = -205;

// The record cat: pulses, each later pulse a little smaller; never removed.
struct objCatVictory : rt::Instance {
    double big = 0; // 1 while growing
    objCatVictory() {
        setSprite("sprCatVictory");
        depth = kDepthCatVictory;
    }
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
};

} // namespace game
