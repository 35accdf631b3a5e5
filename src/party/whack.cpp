/*
 * Runs a round as a chain of countdowns: the control's timer 0 puts out a gnome or a bomb, and the
 * end of that target, by its own timer or by a key, starts the control's timer again. Figures read
 * their keys each step and change their score in the shared globals. The shared gnomeplay flag is
 * 1 while the round is open; the winner's timer 3 sets it to 0.
 */
#include "party/whack.h"

#include "party/match_result.h"
#include "runtime/world.h"

namespace game {
namespace {

constexpr double kAfterPressLo = 40, kAfterPressHi = 90;
constexpr int kFlash = 3; // frames of each red flash, and between two

void nextTargetIn(rt::World& w, double lo, double hi) {
    for (objWhackControl* c : w.all<objWhackControl>()) c->timer[0] = w.random().real(lo, hi);
}

} // namespace

void objWhackControl::onCreate() {
    timer[0] = world().random().real(60, 120);
    G(*this).gnomeplay = 1;
}

void objWhackControl::onTimer(int index) {
    if (index != 0) return;
    rt::World& w = world();
    w.random().reseed();
    // Returning without setting the timer again ends the chain of targets once a figure has won.
    if (G(w).gnomeplay != 1) return;
    // A bomb two times in five, a gnome three.
    if (w.random().choose({0, 0, 1, 1, 1}) == 0)
        w.create<objBomb>(x, y);
    else
        w.create<objGnome>(x, y);
}

void objWhackControl::onRoomEnd() {
    world().sound().stopAll();
}

template <int N> void Target<N>::onCreate() {
    rt::World& w = world();
    if constexpr (kTargets[N].reseeds) w.random().reseed();
    imageSpeed = 0.5;
    timer[0] = kTargetFrames;
    angle = w.random().real(0, 360);
}

template <int N> void Target<N>::onTimer(int index) {
    if (index != 0) return;
    nextTargetIn(world(), kTargets[N].nextLo, kTargets[N].nextHi);
    destroy();
}

template <int N> void Target<N>::onAnimationEnd() {
    imageSpeed = 0;
    imageIndex = 0;
}

template struct Target<0>;
template struct Target<1>;

template <int N> void WhackFigure<N>::onCreate() {
    if (G(*this).players < kFigures[N].fewestPlayers) {
        destroy();
        return;
    }
    imageIndex = 0;
    imageSpeed = 0;
    red = 5;
}

template <int N> void WhackFigure<N>::onStep() {
    rt::World& w = world();
    const FigureRow& row = kFigures[N];
    if (!w.input().keyPressed(row.key)) return;
    Globals& g = G(w);
    imageIndex = 1;
    timer[0] = row.pressedFrames;
    if (w.exists<objGnome>()) {
        g.*row.score += 1;
        nextTargetIn(w, kAfterPressLo, kAfterPressHi);
        w.sound().play("sfxGnomeHit", false, 2);
        // The win is looked for in timer 3, not here; a bomb starts no such look, as it only
        // lowers the score.
        timer[3] = 5;
        for (objGnome* gnome : w.all<objGnome>()) gnome->destroy();
    }
    if (w.exists<objBomb>()) {
        g.*row.score -= 2;
        nextTargetIn(w, kAfterPressLo, kAfterPressHi);
        w.sound().play("sfxWhackbomb");
        // Three flashes: timers 1 and 2 take turns while red goes 3, 2, 1, 0, and then timer 2
        // leaves the tint white and starts nothing more.
        red = 3;
        timer[1] = kFlash;
        const objBomb* bomb = w.first<objBomb>();
        w.create<objBomb2>(bomb->x, bomb->y);
        for (objBomb* b : w.all<objBomb>()) b->destroy();
    }
}

template <int N> void WhackFigure<N>::onTimer(int index) {
    rt::World& w = world();
    const FigureRow& row = kFigures[N];
    switch (index) {
    case 0:
        imageIndex = 0;
        break;
    case 1:
        if (red > 0) {
            tint = {255, 0, 0};
            timer[2] = kFlash;
            red -= 1;
        }
        break;
    case 2:
        tint = rt::kWhite;
        if (red > 0) timer[1] = kFlash;
        break;
    case 3: {
        Globals& g = G(w);
        // The flag lets only one figure win, even if another reaches 3 before its own timer 3
        // runs.
        if (g.*row.score > 2 && g.gnomeplay == 1) {
            g.gnomeplay = 0;
            setSprite(row.winSprite);
            x += row.jumpX;
            y += row.jumpY;
            startPath(row.winPath, 5, rt::PathEnd::Continue, false);
            if (!w.exists<objWinner>())
                w.create<objWinner>(row.signX, row.signY).imageIndex = row.signFrame;
        } else if constexpr (N == 0) {
            // This figure's pressed image would last 8 frames by timer 0; a hit that does not win
            // ends it after 5.
            imageIndex = 0;
        }
        break;
    }
    default:
        break;
    }
}

template struct WhackFigure<0>;
template struct WhackFigure<1>;
template struct WhackFigure<2>;
template struct WhackFigure<3>;

} // namespace game
