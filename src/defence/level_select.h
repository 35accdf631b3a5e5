#pragma once
// The level select: five level buttons, level 1 always open, each later level
// open once "level.ini" holds its unlock key above 0.

#include "runtime/instance.h"
#include "shell/rooms.h"

namespace game {

// One design for the five buttons; a row of differences each.
struct LevelRow {
    const char* kind;
    const char* key; // the unlock key in section "buttons", or null: always open
    int openFrame, lockedFrame;
    RoomId room;
};
inline constexpr LevelRow kLevels[] = {
    {"butLevel1", nullptr, 0, 0, rmGame4lvl1}, {"butLevel2", "lvl2", 1, 5, rmGame4lvl2},
    {"butLevel3", "lvl3", 2, 5, rmGame4lvl3},  {"butLevel4", "lvl4", 3, 5, rmGame4lvl4},
    {"butLevel5", "lvl5", 4, 6, rmGame4lvl5},
};

inline constexpr const char* kLevelFile = "level.ini";
inline constexpr const char* kLevelSection = "buttons";

template <int N> struct LevelButton : rt::Instance {
    static constexpr const char* kName = kLevels[N].kind;
    LevelButton() { setSprite("sprLevelButton"); }
    void onCreate() override;
    void onTap() override;
};
using butLevel1 = LevelButton<0>;
using butLevel2 = LevelButton<1>;
using butLevel3 = LevelButton<2>;
using butLevel4 = LevelButton<3>;
using butLevel5 = LevelButton<4>;

// Writes 1 under an unlock key: a won level opens the next.
void unlockLevel(rt::World& world, const char* key);

} // namespace game
