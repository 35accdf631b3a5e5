// Which sounds each room can play: a window makes these when the room starts,
// on a thread of their own, and lets the samples of every other sound go
// (one still playing on from the room before goes when it ends).
// tests/content/room_sounds_test.cpp plays every room at random and checks
// that nothing it plays is missing here.

#include "content/tables.h"

namespace game {
namespace {
using Names = std::vector<const char*>;
// The results table of the cat games (its buttons, its cat and its song) and
// the game clock's closing miaow.
const Names kResults{"sfxMiauw", "sfxOptions", "sfxClick", "sfxSelectSong"};
// The wave levels: a mouse reaching the house, the lost and won outcomes.
const Names kLevel{"sfxMousehit", "sfxLose", "sfxSelectSong", "sfxClick"};
// The match result of both party games.
const Names kMatch{"sfxVictory", "sfxClick"};

Names with(Names own, const Names& shared) {
    own.insert(own.end(), shared.begin(), shared.end());
    return own;
}
} // namespace

const rt::SoundPlan& roomSounds() {
    static const rt::SoundPlan plan{
        {"rmIntro", {"sfxMiauw"}},
        {"rmSelect", {"sfxSelectSong"}},
        {"rmSoundMenu",
         {"musicForcats", "sfxCatPurr", "sfxCatPurr2", "sfxCatcall", "sfxWhistle", "sfxKittenpurr",
          "sfxMouseSoundLong"}},
        {"rmGame1menu", {"sfxClick"}},
        {"rmGame1", with({"sfxMousehit", "sfxMouseSqueak"}, kResults)},
        {"rmGame2", with({"sfxNature", "sfxVlinder"}, kResults)},
        {"rmGame3menu", {"sfxClick"}},
        {"rmGame3", with({"sfxLight"}, kResults)},
        {"rmGame3big", with({"sfxLight"}, kResults)},
        {"rmGame4Select", {}},
        {"rmGame4lvl1", kLevel},
        {"rmGame4lvl2", kLevel},
        {"rmGame4lvl3", kLevel},
        {"rmGame4lvl4", kLevel},
        {"rmGame4lvl5", with({"sfxCopyCat", "sfxShoot", "sfxExplosion"}, kLevel)},
        {"rmGameSelect", {}},
        {"rmFootballMenu", {}},
        {"rmFootball", with({"sfxCheer", "sfxFlute", "sfxBall", "sfxHitFootball", "sfxGoal2",
                             "sfxRun1", "sfxRun2"},
                            kMatch)},
        {"rmHandMenu", {}},
        {"rmHandGrab", with({"sfxGnomeHit", "sfxWhackbomb"}, kMatch)},
        {"rmCatParty", {}},
    };
    return plan;
}

} // namespace game
