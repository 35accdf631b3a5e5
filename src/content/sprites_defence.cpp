#include "content/tables.h"
#include "runtime/sprite.h"

namespace game {
namespace {

constexpr rt::SpriteDef::Origin kCentre = rt::SpriteDef::Centre;

const rt::SpriteDef kDefenceSprites[] = {
    // name, frames, width, height, origin, box inset
    // Level select: frames 0-4 the open levels 1-5, 5 a locked level, 6 the locked boss.
    {"sprLevelButton", 7, 180, 180, kCentre, 10},
    // The house (a look per level) and the foreground at the level's two edges.
    {"sprGame4Control", 5, 200, 200},
    // Drawn over the house as its integrity falls: cracked, broken, fallen.
    {"sprHouseDamage", 3, 200, 200},
    {"sprGame4fg", 5, 240, 768, rt::SpriteDef::TopLeft},
    {"sprFg1", 5, 240, 768, rt::SpriteDef::TopRight},
    // Attackers and their puff.
    {"sprMouseGame4", 4, 90, 60},
    {"sprMouseGame4b", 4, 90, 60},
    {"sprMouseHard", 4, 100, 66},
    {"sprSmoke2", 8, 128, 128},
    // Outcomes: the panels, their buttons and the balloons.
    {"sprLevelComplete", 1, 560, 340},
    {"sprGameComplete", 1, 560, 340},
    {"sprEnding", 1, 560, 340},
    {"sprNext", 1, 120, 120, kCentre, 8},
    {"sprShare", 1, 120, 120, kCentre, 8},
    {"sprBalloon1", 4, 90, 150},
    {"sprBalloon2", 4, 90, 150},
    {"sprBalloon3", 4, 90, 150},
    // The boss: the robot cat's box is what a returned rocket strikes.
    {"sprRobotCat", 4, 300, 300, kCentre, 40},
    {"sprCatBlink", 4, 300, 300, kCentre, 40},
    {"sprRobotEar", 1, 80, 80},
    {"sprRocketEyes", 1, 120, 60},
    {"sprRocket", 3, 110, 50},
    {"sprRocket1", 3, 120, 44},
    {"sprSmokeWit", 6, 100, 100},
    {"sprSmoke1", 8, 160, 160},
    {"sprSmokeYellow", 6, 140, 140},
};

} // namespace

// The house defence: level buttons, house, attackers, outcomes and the boss.
void registerDefenceSprites() {
    rt::SpriteTable& table = rt::sprites();
    for (const rt::SpriteDef& def : kDefenceSprites) table.add(def);
}

} // namespace game
