#pragma once
// The party screen: a pulsing cat that returns to the select screen by itself.

#include "runtime/instance.h"

namespace game {

struct objCatParty : rt::Instance {
    double big = 1; // 1 while it grows, 0 while it shrinks
    objCatParty() { setSprite("sprIntro"); }
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
};

} // namespace game
