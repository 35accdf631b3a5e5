#pragma once
// The game's content tables: sprites, fonts and paths, registered once per
// process before the first room starts.

namespace game {

void registerSprites();
void registerFonts();
void registerPaths();

// Font ids, in the order registerFonts() adds them.
enum FontId : int { font0, font1, fontPaintball };

} // namespace game
