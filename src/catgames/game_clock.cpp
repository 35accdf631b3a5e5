/*
 * Counts a timed cat game down and ends it. Creation loads the chosen minutes and arms timer 0 for
 * one second; each tick takes a second off, until the one that reaches zero clears the prey and
 * opens the results table. Drawing shows the time from cached texts, beside a score that catches
 * raise through the shared Globals.
 */
#include "catgames/game_clock.h"

#include <cstring>

#include "catgames/laser_dot.h"
#include "catgames/mouse_chase.h"
#include "catgames/results.h"
#include "content/tables.h"
#include "runtime/world.h"
#include "shell/hud.h"
#include "shell/startup.h"

namespace game {
namespace {

// What each clock clears and opens at time-out.
template <int N> struct ClockGame;
template <> struct ClockGame<0> {
    using Prey = objMouse;
    using Table = objTable;
};
template <> struct ClockGame<1> {
    using Prey = objLaserdot; // only the drifting dots; the game dot plays on
    using Table = objTable3;
};

// A value's bits, so that -0 and 0 tell apart (the browser build's library
// has no std::bit_cast).
std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Pads a single character only: 7 becomes "07", while 59 is already two long and stays as it is.
std::string twoDigits(double value) {
    std::string s = scoreText(value);
    return s.size() == 1 ? "0" + s : s;
}

} // namespace

double playMinutes(double playtime) {
    // The setting is a choice, not a number of minutes: 1 gives 2, 3 gives 10 and any other value
    // gives 5.
    if (playtime == 1) return 2;
    if (playtime == 3) return 10;
    return 5;
}

template <int N> void GameClock<N>::startValues() {
    hours = 0;
    minutes = playMinutes(G(*this).playtime);
    seconds = 0;
}

template <int N> void GameClock<N>::onCreate() {
    rt::World& w = world();
    Globals& g = G(w);
    if constexpr (kClocks[N].greets) {
        // Silence comes first, or it would cut off the miaow as well.
        w.sound().stopAll();
        w.sound().play("sfxMiauw");
        startValues();
        timer[0] = w.roomSpeed();
        g.*kClocks[N].score = 0;
    } else {
        startValues();
        timer[0] = w.roomSpeed();
        g.*kClocks[N].score = 0;
        w.sound().stopAll();
        g.speedo = kFirstMouseSpeed;
    }
}

template <int N> void GameClock<N>::onTimer(int index) {
    if (index != 0) return;
    // Borrows as in subtraction: from 2:00 the seconds fall to -1, become 59 and take a minute,
    // giving 1:59.
    seconds -= 1;
    if (seconds < 0) {
        seconds = 59;
        minutes -= 1;
    }
    if (minutes < 0) {
        minutes = 59;
        hours -= 1;
    }
    // Re-armed before the test for zero, because timeOut switches the timer off with -1 and
    // re-arming after it would start the clock again.
    timer[0] = world().roomSpeed();
    if (seconds == 0 && minutes == 0 && hours == 0) timeOut();
}

template <int N> void GameClock<N>::timeOut() {
    rt::World& w = world();
    for (auto* prey : w.all<typename ClockGame<N>::Prey>()) prey->destroy();
    w.create<typename ClockGame<N>::Table>(w.roomDef().width / 2.0, w.roomDef().height / 2.0);
    w.create<objBanner>(x, y);
    timer[0] = -1;
}

template <int N> void GameClock<N>::onDraw() {
    rt::World& w = world();
    const ClockRow& row = kClocks[N];
    // The bits of 0.0 equal the starting value of the stored bits, so without textsMade_ a first
    // draw at 0 seconds would leave that text empty.
    if (const auto bits = bitsOf(minutes); !textsMade_ || bits != textMinutes_) {
        show_minutes = twoDigits(minutes);
        textMinutes_ = bits;
    }
    if (const auto bits = bitsOf(seconds); !textsMade_ || bits != textSeconds_) {
        show_seconds = twoDigits(seconds);
        textSeconds_ = bits;
    }
    textsMade_ = true;
    if (!w.textSeen()) return;
    drawHudText(w, font0, "Time: " + show_minutes + ":" + show_seconds, w.viewX + row.timeX,
                w.viewY + row.timeY, rt::kWhite, rt::HAlign::Left, rt::VAlign::Top);
    drawHudText(w, font0, "Score:" + scoreText(G(w).*row.score), row.scoreX, row.scoreY, rt::kWhite,
                rt::HAlign::Left, rt::VAlign::Top);
}

template struct GameClock<0>;
template struct GameClock<1>;

} // namespace game
