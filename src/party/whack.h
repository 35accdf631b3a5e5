#pragma once
// Whack the gnome: now and then a gnome or a bomb pops up in the middle of
// the lawn. The first corner key pressed on a gnome scores 1, on a bomb it
// costs 2 and flashes that player's figure red. The first to 3 wins.

#include "runtime/input.h"
#include "runtime/instance.h"
#include "shell/globals.h"

namespace game {

inline constexpr double kTargetFrames = 60; // a target nobody presses goes after this

// Where the targets pop up; its timer 0 counts down to the next one.
struct objWhackControl : rt::Instance {
    void onCreate() override;
    void onTimer(int index) override;
    void onRoomEnd() override;
};

// The two targets: one design.
struct TargetRow {
    const char* kind;
    const char* sprite;
    bool reseeds;
    double nextLo, nextHi; // the wait for the next target when nobody pressed this one
};
inline constexpr TargetRow kTargets[] = {
    {"objGnome", "sprGnome", true, 60, 180},
    {"objBomb", "sprBomb", false, 60, 120},
};

template <int N> struct Target : rt::Instance {
    static constexpr const char* kName = kTargets[N].kind;
    Target() {
        setSprite(kTargets[N].sprite);
        depth = -10;
    }
    void onCreate() override;
    void onTimer(int index) override;
    void onAnimationEnd() override;
};
using objGnome = Target<0>;
using objBomb = Target<1>;

// Where a pressed bomb was: a puff of soot that clears after a while.
struct objBomb2 : rt::Instance {
    objBomb2() {
        setSprite("sprBomb2");
        depth = -5;
    }
    void onCreate() override { timer[0] = 20; }
    void onTimer(int) override { destroy(); }
};

// The players' figures: one family.
struct FigureRow {
    const char* kind;
    rt::Key key;
    int fewestPlayers; // removes itself with fewer
    double Globals::*score;
    int pressedFrames;
    const char* winSprite;
    double jumpX, jumpY; // towards its own corner
    const char* winPath;
    double signX, signY;
    int signFrame;
};
inline constexpr FigureRow kFigures[] = {
    {"objZplayer1", rt::Key::U, 0, &Globals::p1score, 8, "sprZplayer1Win", -150, 150, "pathWin1",
     312, 484, 0},
    {"objZplayer2", rt::Key::I, 0, &Globals::p2score, 3, "sprZplayer2Win", 150, -150, "pathWin2",
     712, 284, 1},
    {"objZplayer3", rt::Key::O, 4, &Globals::p3score, 3, "sprZplayer3Win", -150, -150, "pathWin3",
     312, 284, 2},
    {"objZplayer4", rt::Key::P, 3, &Globals::p4score, 3, "sprZplayer4Win", 150, 150, "pathWin4",
     712, 484, 3},
};
inline constexpr const char* kFigureLooks[] = {"sprZplayer1", "sprZplayer2", "sprZplayer3",
                                               "sprZplayer4"};

template <int N> struct WhackFigure : rt::Instance {
    static constexpr const char* kName = kFigures[N].kind;
    double red = 5; // red flashes still to show
    WhackFigure() {
        setSprite(kFigureLooks[N]);
        depth = -30; // a winner dancing into its corner stays over the key
    }
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
};
using objZplayer1 = WhackFigure<0>;
using objZplayer2 = WhackFigure<1>;
using objZplayer3 = WhackFigure<2>;
using objZplayer4 = WhackFigure<3>;

} // namespace game
