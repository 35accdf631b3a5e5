#pragma once
// The rating prompt: on every eighth launch it glides across the select
// screen, and a tap on it opens the app's store page.

#include "runtime/instance.h"

namespace game {

struct objRate : rt::Instance {
    double click = 0; // 1 while the prompt answers taps
    objRate() { setSprite("sprRate"); }
    void onCreate() override;
    void onTimer(int index) override;
    void onPathEnd() override { destroy(); }
    void onTap() override;
};

} // namespace game
