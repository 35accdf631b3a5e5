#pragma once
// The end of a party game: signs that name the winner or a draw pulse four
// times and go; a football win adds chains of stars; then the rematch and
// menu buttons slide in and open.

#include "runtime/instance.h"

namespace game {

inline constexpr int kDepthSign = -120;

struct objWinner : rt::Instance {
    double count = 0; // pulses after the first
    objWinner() {
        setSprite("sprWinner");
        depth = kDepthSign;
    }
    void onCreate() override;
    void onTimer(int index) override;
};

// A star of a win's burst: a physics body that touches nothing, flung off in
// a random direction; it fades over 34 frames and, 10 frames after its
// birth, starts the next star of its chain.
struct objWinnerStar : rt::Instance {
    objWinnerStar() {
        setSprite("sprWinnerStar");
        depth = kDepthSign + 5;
    }
    void onCreate() override;
    void onTimer(int index) override;
    void onStep() override;
};

// The rematch and menu buttons: one design.
struct MatchButtonRow {
    const char* kind;
    const char* sprite;
    double slideTo; // x; the y stays
    bool rematch;   // restarts the room; otherwise goes to the select screen
};
inline constexpr MatchButtonRow kMatchButtons[] = {
    {"objPlay", "sprButPlay", 632, true},
    {"objMenu", "sprButHome", 392, false},
};

template <int N> struct MatchButton : rt::Instance {
    static constexpr const char* kName = kMatchButtons[N].kind;
    double lock = 1; // taps do nothing until a sign opens the button
    MatchButton() {
        setSprite(kMatchButtons[N].sprite);
        depth = kDepthSign - 10;
    }
    void onCreate() override { lock = 1; }
    void onTimer(int index) override;
    void onTap() override;
};
using objPlay = MatchButton<0>;
using objMenu = MatchButton<1>;

// Made once by the signs as they go; it shows nothing.
struct obj_banner : rt::Instance {};

} // namespace game
