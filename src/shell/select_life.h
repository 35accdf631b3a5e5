#pragma once
// The select screen's life: mice running in small groups, a mouse roaming
// free, two butterflies, a cool cat that may stroll past, and the select song.
// All of it is decoration: nothing here answers a tap, so a paw or a finger
// always reaches the icon beneath.

#include "runtime/instance.h"

namespace game {

// Drawing depths: higher is drawn first, the icons stand at 0. The
// decoration passes behind the icons wherever it crosses them, and the
// rating prompt stays in front of everything else that moves.
inline constexpr int kDepthCoolCat = 40;
inline constexpr int kDepthRoamingMouse = 30;
inline constexpr int kDepthPathMouse = 20;
inline constexpr int kDepthButterfly = 10;
inline constexpr int kDepthRatePrompt = 5;

// Starts the select song unless it already plays, so that coming back from a
// results table that plays it carries on without a jump.
void startSelectSong(rt::World& world);

struct objPathMouse : rt::Instance {
    double sp = 4; // path speed, pixels per frame
    objPathMouse() { setSprite("sprPathMouse"); }
    void onCreate() override;
    void onBeginStep() override;
};

// Releases the path mice in groups of one to three; a new group only once
// the last one has run its whole way.
struct objMouseSpawner : rt::Instance {
    using spawnType = objPathMouse;
    double spawnNumber = 1; // mice still to release in this group
    double coolTime = 40;   // frames between two mice of a group
    double cooldown = 60;   // frames before the next release
    void onCreate() override;
    void onBeginStep() override;
};

// Roams at a steady 10 px per frame, turning to a compass direction every two
// seconds and bouncing off the screen's walls.
struct objMouseSelect : rt::Instance {
    objMouseSelect();
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
    void onCollision(rt::Instance& other) override;
};

// The two butterflies: one design, each on its own looping path.
struct SelectVlinderRow {
    const char* kind;
    const char* sprite;
    const char* path;
};
inline constexpr SelectVlinderRow kSelectVlinders[] = {
    {"objSelectVlinder", "sprSelectVlinder", "pSelectVlinder"},
    {"objSelectVlinder1", "sprSelectVlinder1", "pSelectVlinder1"},
};

template <int N> struct SelectVlinder : rt::Instance {
    static constexpr const char* kName = kSelectVlinders[N].kind;
    SelectVlinder() { setSprite(kSelectVlinders[N].sprite); }
    void onCreate() override {
        depth = kDepthButterfly;
        imageSpeed = 0.3;
        startPath(kSelectVlinders[N].path, 3, rt::PathEnd::Restart, true);
    }
    void onStep() override { angle = direction(); }
};
using objSelectVlinder = SelectVlinder<0>;
using objSelectVlinder1 = SelectVlinder<1>;

// Plays the select song whether or not it already plays. Beside the spawner it
// would start a second, out-of-step copy, so the select screen does without it.
struct objSelectIcon : rt::Instance {
    void onCreate() override;
};

// Type 0 strolls past in its first look, type 1 in its second, type 2 stays
// away: the cat comes by on about two visits in three.
struct objCoolCat : rt::Instance {
    double type = 0;
    objCoolCat() { setSprite("sprCoolCat"); }
    void onCreate() override;
    void onTimer(int index) override;
};

} // namespace game
