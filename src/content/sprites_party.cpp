#include "content/tables.h"
#include "runtime/sprite.h"

namespace game {
namespace {

constexpr rt::SpriteDef::Origin kCentre = rt::SpriteDef::Centre;

const rt::SpriteDef kPartySprites[] = {
    // name, frames, width, height, origin, box inset
    // Corner keys: frame 0 up, frame 1 held; players 3 and 4 in their football team's look.
    {"sprPlayer1", 2, 240, 240},
    {"sprPlayer2", 2, 240, 240},
    {"sprPlayer3", 2, 240, 240},
    {"sprPlayer4", 2, 240, 240},
    {"sprPlayer3F", 2, 240, 240},
    {"sprPlayer4F", 2, 240, 240},
    // Football: the cats look along their +y axis, down the picture.
    {"sprCat1", 1, 96, 96},
    {"sprCat1run", 4, 96, 96},
    {"sprCat2", 1, 96, 96},
    {"sprCat2run", 4, 96, 96},
    {"sprFplayer3", 1, 96, 96},
    {"sprCat3run", 4, 96, 96},
    {"sprFplayer4", 1, 96, 96},
    {"sprFplayer4run", 4, 96, 96},
    {"sprFootballPixel", 1, 44, 44},
    {"sprGoal", 2, 80, 220},
    {"sprPitchEdge", 1, 100, 100},
    {"sprPixelGoalBlue", 2, 380, 140},
    {"sprPixelGoalRed", 2, 380, 140},
    {"sprGoalPixel", 4, 200, 100},
    {"sprDirt", 1, 70, 70},
    // Where a spinning cat faces, in its team's colour.
    {"sprAimRed", 1, 48, 40},
    {"sprAimBlue", 1, 48, 40},
    {"sprPlayer1Party", 4, 280, 280},
    {"sprPlayer2Party", 4, 280, 280},
    {"sprPlayer3Party", 4, 280, 280},
    {"sprPlayer4Party", 4, 280, 280},
    // The result: signs (colour and side by frame), draws and stars.
    {"sprWinner", 6, 380, 200},
    {"sprDraw", 2, 380, 200},
    {"sprWinnerStar", 1, 64, 64},
    // Whack the gnome.
    {"sprGnome", 6, 170, 170, kCentre, 20},
    {"sprBomb", 6, 150, 150, kCentre, 20},
    {"sprBomb2", 1, 170, 170},
    {"sprZplayer1", 2, 200, 200},
    {"sprZplayer2", 2, 200, 200},
    {"sprZplayer3", 2, 200, 200},
    {"sprZplayer4", 2, 200, 200},
    {"sprZplayer1Win", 2, 200, 200},
    {"sprZplayer2Win", 2, 200, 200},
    {"sprZplayer3Win", 2, 200, 200},
    {"sprZplayer4Win", 2, 200, 200},
};

} // namespace

// The party games: corner keys, football, the result and whack-the-gnome.
void registerPartySprites() {
    rt::SpriteTable& table = rt::sprites();
    for (const rt::SpriteDef& def : kPartySprites) table.add(def);
}

} // namespace game
