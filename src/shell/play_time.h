#pragma once
// The play-time setting of the timed cat games: three buttons for 2, 5 and
// 10 minutes and a pulsing marker over the chosen one.

#include "runtime/instance.h"

namespace game {

// The three buttons share one tap handler; the frame a button shows is both
// its picture and the length it chooses.
void playTimeTap(rt::Instance& button);

template <int Frame> struct PlayTimeButton : rt::Instance {
    static constexpr const char* kName = Frame == 0   ? "objPlayTime"
                                         : Frame == 1 ? "objPlayTime2"
                                                      : "objPlayTime3";
    PlayTimeButton() { setSprite("sprPlayTime"); }
    void onCreate() override {
        imageSpeed = 0;
        if (Frame != 0) imageIndex = Frame;
    }
    void onTap() override { playTimeTap(*this); }
};
using objPlayTime = PlayTimeButton<0>;  // 2 minutes
using objPlayTime2 = PlayTimeButton<1>; // 5 minutes
using objPlayTime3 = PlayTimeButton<2>; // 10 minutes

// Stands over the button of the current choice, pulsing without a pause.
struct objSelectSmall : rt::Instance {
    objSelectSmall() { setSprite("sprSelectSmall"); }
    void onCreate() override;
    void onTimer(int index) override;
    void onStep() override;
};

} // namespace game
