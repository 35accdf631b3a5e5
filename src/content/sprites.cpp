/*
 * Fills the runtime's sprite and font tables and sets off the path registration. registerSprites()
 * adds the shell's backdrops and sprites first, then has the other parts of the game add theirs,
 * while registerPaths() only calls the parts. These two and registerFonts() may be called again
 * without repeating their work: sprites and fonts keep a static flag, paths look at the table
 * itself. registerShellSprites() has no such guard, so it should be reached through
 * registerSprites().
 */
#include "content/tables.h"
#include "runtime/font.h"
#include "runtime/path.h"
#include "runtime/sprite.h"

namespace game {
namespace {

constexpr rt::SpriteDef::Origin kTopLeft = rt::SpriteDef::TopLeft;

// Backdrops: one for every room, drawn without blending.
constexpr const char* kBackdrops[] = {
    "sprBackIntro",        "sprBackSelect",      "sprBackSoundMenu", "sprBackGame1menu",
    "sprBackGame1",        "sprBackGame2",       "sprBackGame3menu", "sprBackGame3",
    "sprBackGame3big",     "sprBackGame4Select", "sprBackGame4lvl1", "sprBackGame4lvl2",
    "sprBackGame4lvl3",    "sprBackGame4lvl4",   "sprBackGame4lvl5", "sprBackGameSelect",
    "sprBackFootballMenu", "sprBackFootball",    "sprBackHandMenu",  "sprBackHandGrab",
    "sprBackCatParty",
};

const rt::SpriteDef kSprites[] = {
    // name, frames, width, height, origin, box inset
    {"sprIntro", 1, 520, 360},
    {"sprGame1", 1, 220, 220, rt::SpriteDef::Centre, 8},
    {"sprGame2", 1, 220, 220, rt::SpriteDef::Centre, 8},
    {"sprGame3", 1, 220, 220, rt::SpriteDef::Centre, 8},
    {"sprGame4", 1, 220, 220, rt::SpriteDef::Centre, 8},
    {"sprMusic", 1, 220, 220, rt::SpriteDef::Centre, 8},
    {"sprFootballSelect", 2, 220, 220, rt::SpriteDef::Centre, 8},
    {"sprPlayerSelect", 7, 280, 280, rt::SpriteDef::Centre, 8},
    {"sprGameSelect", 2, 360, 300, rt::SpriteDef::Centre, 8},
    {"sprHomeButton", 2, 120, 120},
    {"sprHomeG1", 2, 64, 64},
    {"sprBackHold", 1, 96, 96},
    {"sprBackTarget", 6, 150, 150},
    // The solid edge of play areas: a 100 px block, scaled to the wall it stands for.
    {"sprWall", 1, 100, 100, rt::SpriteDef::TopLeft},
};

} // namespace

void registerShellSprites() {
    rt::SpriteTable& table = rt::sprites();
    for (const char* name : kBackdrops)
        table.add(rt::SpriteDef{name, 1, rt::kCanvasWidth, rt::kCanvasHeight, kTopLeft, 0, true});
    for (const rt::SpriteDef& def : kSprites) table.add(def);
}

void registerSprites() {
    static bool done = false;
    if (done) return;
    // Set before the parts run, so the flag marks registration as begun, not as finished.
    done = true;
    registerShellSprites();
    registerCatGameSprites();
    registerSelectLifeSprites();
    registerDefenceSprites();
    registerPartySprites();
}

void registerFonts() {
    rt::FontTable& table = rt::fonts();
    static bool done = false;
    if (done) return;
    done = true;
    // 22 px: the defence HUD's two texts at x 520 and 792 must not meet.
    table.add({"font0", "Comfortaa-Bold.ttf", 22});
    // FontId counts fonts in the order of these calls: font0 is 0, font1 is 1, fontPaintball is 2.
    // A font added or moved here needs the same change in that enum.
    table.add({"font1", "ComicNeue-Bold.otf", 56});
    table.add({"fontPaintball", "lobster.otf", 64});
}

void registerPaths() {
    // A single path already in the table skips all four parts, so nothing else may add a path
    // before this runs.
    if (!rt::paths().all().empty()) return;
    registerCatGamePaths();
    registerSelectPaths();
    registerDefencePaths();
    registerPartyPaths();
}

} // namespace game
