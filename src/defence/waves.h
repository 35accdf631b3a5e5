#pragma once
// The wave levels 1 to 4: mice run along the road to the house, and the
// player taps them before they arrive. A level controller releases the waves,
// judges win and loss and draws the HUD; the house keeps its integrity.

#include "runtime/instance.h"

namespace game {

// Drawing depths: the foreground over the mice, the HUD over everything of
// the level, the outcome screens over the HUD.
inline constexpr int kDepthForeground = -50;
inline constexpr int kDepthHud = -60;

// An arrival takes this much of the house's integrity: two are survived
// (100, 65, 30), the third (-5) loses the level.
inline constexpr double kArrivalDamage = 35;

// The house. Its integrity is a whole number in percent and is not clamped.
// It shows its damage: cracks and a cracked pane after the first arrival, a
// boarded window and a hole in the roof after the second, and a smoking ruin
// once it has fallen. On the boss level the fight's own count of the house's
// integrity is what it shows.
struct objGame4Control : rt::Instance {
    double baseHP = 100;
    objGame4Control() { setSprite("sprGame4Control"); }
    void onCreate() override {
        baseHP = 100;
        imageSpeed = 0;
    }
    void onEndStep() override;
    void onDraw() override;

  private:
    double fightIntegrity_ = 100;
    bool inFight_ = false;
};

// Which damage the house shows at an integrity: 0 none, 1 cracked, 2 broken,
// 3 fallen. Each arrival on a wave level shows one step more (100, 65, 30, -5).
int houseDamageStep(double integrity);

// The attackers: a normal mouse in one of two looks, and the hard mouse.
struct AttackerRow {
    const char* kind;
    const char* path;
    double speed; // pixels per frame
    const char* look;
    const char* otherLook; // chosen with equal chance when not null
};
inline constexpr AttackerRow kAttackers[] = {
    {"objMouseGame4", "pGame4Path1", 12, "sprMouseGame4", "sprMouseGame4b"},
    {"objMouseHard", "pGame4Hard", 16, "sprMouseHard", nullptr},
};

template <int N> struct Attacker : rt::Instance {
    static constexpr const char* kName = kAttackers[N].kind;
    Attacker() { setSprite(kAttackers[N].look); }
    void onCreate() override;
    void onStep() override;
};
using objMouseGame4 = Attacker<0>;
using objMouseHard = Attacker<1>;

// Touch points 0 to 2 catch an attacker inside a square of half-size 64.
inline constexpr int kAttackerTouchPoints = 3;
inline constexpr double kAttackerHalf = 64;

// The puff where an attacker was caught.
struct objSmoke2 : rt::Instance {
    objSmoke2() { setSprite("sprSmoke2"); }
    void onCreate() override { imageSpeed = 0.8; }
    void onAnimationEnd() override { destroy(); }
};

// The foreground at the level's left and right edges: bushes over the road's
// start, where the mice come out, and a branch in the top-right corner.
struct objGame4fg : rt::Instance {
    objGame4fg() {
        setSprite("sprGame4fg");
        depth = kDepthForeground;
    }
    void onCreate() override;
};
struct objFg1 : rt::Instance {
    objFg1() {
        setSprite("sprFg1");
        depth = kDepthForeground;
    }
    void onCreate() override;
};

// The wave controllers of levels 1 to 4: one design, the table of each level.
struct WaveRow {
    const char* kind;
    int waves;
    int firstSize;
    int firstNormal, firstHard; // weights of the first wave's kind
    int firstCooldown;
    int coolTime;
    int laterMin, laterMax; // a later wave's size, each with equal chance
    int laterCooldown;
    int laterNormal, laterHard; // weights of a later wave's kind, drawn per wave
    const char* unlocks;
};
inline constexpr WaveRow kWaves[] = {
    {"objSpawnerGame", 3, 1, 1, 0, 60, 40, 2, 2, 60, 1, 0, "lvl2"},
    {"objSpawnerLvl2", 3, 2, 4, 1, 80, 60, 2, 3, 60, 1, 0, "lvl3"},
    {"objSpawnerLvl3", 4, 2, 3, 1, 80, 60, 2, 3, 60, 3, 1, "lvl4"},
    {"objSpawnerLvl4", 5, 2, 2, 1, 100, 60, 2, 3, 80, 0, 1, "lvl5"},
};

template <int N> struct WaveController : rt::Instance {
    static constexpr const char* kName = kWaves[N].kind;
    double level = 1;       // the current wave, from 1
    double lastLevel = 0;   // the level's number of waves
    double spawnNumber = 0; // attackers still to release in this wave
    double coolTime = 0;    // frames between releases, less one
    double cooldown = 0;    // frames left before the next release
    int spawnType = 0;      // 0 normal mouse, 1 hard mouse: one kind per wave
    WaveController() { depth = kDepthHud; }
    void onCreate() override;
    void onBeginStep() override;
    void onDraw() override;
};
using objSpawnerGame = WaveController<0>;
using objSpawnerLvl2 = WaveController<1>;
using objSpawnerLvl3 = WaveController<2>;
using objSpawnerLvl4 = WaveController<3>;

// The timed level 4: three normal mice at frames 10, 400 and 800 and the win
// at frame 1200, unless all three reach the house.
struct objGame4lvl4 : rt::Instance {
    double level = 1;
    objGame4lvl4() { depth = kDepthHud; }
    void onCreate() override;
    void onBeginStep() override;
    void onTimer(int index) override;
    void onDraw() override;
};

} // namespace game
