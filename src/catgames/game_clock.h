#pragma once
// The clock of the timed cat games: counts the chosen play time down once a
// second, shows the time left and the score, and at 00:00 clears the prey it
// knows, opens the results table and starts an ad break.
//
// The two clocks share one design; kClocks holds what differs.

#include <cstdint>
#include <string>

#include "runtime/instance.h"
#include "shell/globals.h"

namespace game {

struct ClockRow {
    const char* kind;
    double Globals::*score;
    bool greets;           // stops the sounds and miaows before it starts counting
    double timeX, timeY;   // from the top-left corner of the visible area
    double scoreX, scoreY; // room coordinates
};

inline constexpr ClockRow kClocks[] = {
    {"objCounterDown", &Globals::current_score, false, 150, 50, 1024 / 2.0, 50},
    {"objCounterdown2", &Globals::current_score3, true, 100, 30, 300, 30},
};

// Start values by play time: 2, 5 or 10 minutes.
double playMinutes(double playtime);

template <int N> struct GameClock : rt::Instance {
    static constexpr const char* kName = kClocks[N].kind;
    double hours = 0, minutes = 0, seconds = 0;
    std::string show_minutes, show_seconds;
    GameClock() { depth = -300; } // the time and score lie over everything
    void onCreate() override;
    void onTimer(int index) override;
    void onDraw() override;

  private:
    void startValues();
    void timeOut();
    // The clock's texts are remade only when its values change (down to the
    // bit: -0 reads "-0"), not in every frame.
    bool textsMade_ = false;
    std::uint64_t textMinutes_ = 0, textSeconds_ = 0;
};
using objCounterDown = GameClock<0>;  // mouse chase
using objCounterdown2 = GameClock<1>; // laser dot

extern template struct GameClock<0>;
extern template struct GameClock<1>;

} // namespace game
