#pragma once
// The game's content tables: sprites, fonts and paths, registered once per
// process before the first room starts.

#include "runtime/room_art.h"
#include "runtime/room_sounds.h"

namespace game {

void registerSprites();
// Each part of the game adds its own sprites; registerSprites() calls them all.
void registerShellSprites();
void registerCatGameSprites();
void registerSelectLifeSprites();
void registerDefenceSprites();
void registerPartySprites();
void registerFonts();
void registerPaths();
void registerCatGamePaths(); // the butterflies' flight paths
void registerSelectPaths();  // the select screen's mice, butterflies, cat and rating prompt
void registerDefencePaths(); // the attackers' road and the robot cat's rockets
void registerPartyPaths();   // the whack winners' victory loops

// Which sprites each room may draw and where it leads (room_art.cpp).
const rt::ArtPlan& roomArt();
// Which sounds each room can play (room_sounds.cpp).
const rt::SoundPlan& roomSounds();

// Font ids, in the order registerFonts() adds them.
enum FontId : int { font0, font1, fontPaintball };

} // namespace game
