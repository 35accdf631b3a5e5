#pragma once
// The game's content tables: sprites, fonts and paths, registered once per
// process before the first room starts.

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

// Font ids, in the order registerFonts() adds them.
enum FontId : int { font0, font1, fontPaintball };

} // namespace game
