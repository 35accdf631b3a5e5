#pragma once
// Helpers for the defence suites: who is on the road, where the road runs,
// and the saved unlock keys.

#include <string>
#include <vector>

#include "defence/boss.h"
#include "defence/level_select.h"
#include "defence/waves.h"
#include "support/game_fixture.h"

namespace testing_support {

inline int attackers(Game& game) {
    return game.world().count<game::objMouseGame4>() + game.world().count<game::objMouseHard>();
}

// Removes every attacker on the road, as a quick paw would.
inline void clearRoad(Game& game) {
    for (auto* m : game.world().all<game::objMouseGame4>()) m->destroy();
    for (auto* m : game.world().all<game::objMouseHard>()) m->destroy();
}

// A key of section "buttons" in "level.ini", as a fresh launch reads it.
inline double unlockKey(const std::string& dir, const char* key) {
    return savedValue(dir, "level.ini", "buttons", key, 0);
}

inline double houseHP(Game& game) {
    const game::objGame4Control* house = game.world().first<game::objGame4Control>();
    return house ? house->baseHP : -999;
}

// The rocket in flight on its path, if any.
inline rt::Instance* rocketOnPath(Game& game) {
    for (auto* r : game.world().all<game::objRocket>())
        if (r->pathfollow == 1) return r;
    for (auto* r : game.world().all<game::objRocket1>())
        if (r->pathfollow == 1) return r;
    return nullptr;
}

// A returned rocket put beside the robot cat strikes it in the frame it is made.
inline void strikeNow(Game& game) {
    const auto* cat = game.world().first<game::objRobotCat>();
    auto& back = game.world().create<game::objRocket1>(0, 0);
    back.endPath();
    back.pathfollow = 0;
    back.x = cat->x + 60;
    back.y = cat->y;
    game.step();
}

} // namespace testing_support
