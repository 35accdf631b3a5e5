#include "content/tables.h"
#include "runtime/sprite.h"

namespace game {
namespace {

constexpr rt::SpriteDef::Origin kCentre = rt::SpriteDef::Centre;

const rt::SpriteDef kCatGameSprites[] = {
    // name, frames, width, height, origin, box inset
    // Mouse chase. The mice's box is what bounces off the walls.
    {"sprMouse", 4, 90, 60},
    {"sprMouseBlack", 4, 90, 60},
    {"sprSmoke", 8, 120, 120},
    // Butterfly touch.
    {"sprVlinder1", 4, 100, 90},
    {"sprVlinder2", 4, 100, 90},
    {"sprVlinder3", 4, 100, 90},
    {"sprVlinder4", 4, 100, 90},
    {"sprVlinderWeg", 1, 100, 90},
    {"sprWolk", 1, 260, 130},
    {"sprLivesCat", 1, 60, 56},
    // Laser dot.
    {"sprLaserdotGame", 3, 60, 60},
    {"sprLaserdot", 3, 160, 160},
    {"sprLaserdotSmall", 2, 90, 90},
    {"sprLaserdotDrift", 3, 50, 50},
    {"sprLightEnd", 1, 200, 200},
    // Results: the cards, their buttons and the record celebration. Buttons
    // answer a little inside their outline, so a near miss taps nothing.
    {"sprTable1", 2, 760, 600},
    {"sprTable2", 2, 760, 600},
    {"sprTable3", 2, 760, 600},
    {"sprButPlay", 1, 140, 140, kCentre, 8},
    {"sprButHome", 1, 140, 140, kCentre, 8},
    {"sprOptions", 1, 100, 100, kCentre, 8},
    {"sprYes", 1, 140, 100, kCentre, 8},
    {"sprNo", 1, 140, 100, kCentre, 8},
    {"sprCatVictory", 1, 220, 220},
    {"sprStar", 1, 40, 40},
    // Play time: 2, 5 and 10 minutes, and the marker over the choice.
    {"sprPlayTime", 3, 170, 130, kCentre, 8},
    {"sprSelectSmall", 1, 190, 40},
};

} // namespace

// The cat games' prey, effects, results tables and buttons.
void registerCatGameSprites() {
    rt::SpriteTable& table = rt::sprites();
    for (const rt::SpriteDef& def : kCatGameSprites) table.add(def);
}

} // namespace game
