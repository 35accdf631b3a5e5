#include "content/tables.h"
#include "runtime/sprite.h"

#include <utility>

namespace game {

// The select screen's life, the sound board and the rating prompt.
void registerSelectLifeSprites() {
    constexpr auto kCentre = rt::SpriteDef::Centre;
    static const rt::SpriteDef kSprites[] = {
        // name, frames, width, height, origin, box inset
        {"sprPathMouse", 4, 70, 46},
        // The roaming mouse's box is what bounces off the screen's edges.
        {"sprMouseSelect", 4, 80, 54},
        {"sprSelectVlinder", 4, 80, 70},
        {"sprSelectVlinder1", 4, 80, 70},
        {"sprRate", 2, 300, 150},
        {"sprRate1", 2, 300, 150},
        {"sprSound0", 1, 200, 200, kCentre, 8},
        {"sprSound1", 1, 200, 200, kCentre, 8},
        {"sprSound2", 1, 200, 200, kCentre, 8},
        {"sprSound3", 1, 200, 200, kCentre, 8},
        {"sprSound4", 1, 200, 200, kCentre, 8},
        {"sprSound5", 1, 200, 200, kCentre, 8},
    };
    rt::SpriteTable& table = rt::sprites();
    for (const rt::SpriteDef& def : kSprites) table.add(def);

    // Frames 0 and 1 are the cool cat's two looks, not an animation. Its box is
    // the cat itself, tail to whiskers and ears to paws, without the air round it.
    rt::Sprite cat;
    cat.name = "sprCoolCat";
    cat.frames = 2;
    cat.width = 220;
    cat.height = 200;
    cat.originX = 110;
    cat.originY = 100;
    cat.box = {9, 21, 214, 195};
    table.add(std::move(cat));
}

} // namespace game
