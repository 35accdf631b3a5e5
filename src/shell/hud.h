#pragma once
// How HUDs, readouts and clocks write their numbers, and how their texts stay
// readable on whatever the room shows behind them.

#include <string>
#include <string_view>

#include "runtime/types.h"

namespace rt {
class World;
}

namespace game {

// A score or percentage as the game shows it: a whole number, no decimals.
std::string scoreText(double score);

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(rt::Color a, rt::Color b);

// The outline a HUD text gets: deep brown under light or warm text (white,
// red, yellow), pale lemon under dark text (blue, green), whichever stands
// further from the text's own colour.
rt::Color hudOutline(rt::Color text);

// A HUD text or score readout. It is drawn, and traced, as World::drawText
// draws it, over an outline of its own shape that the trace does not see:
// 2 pixels on the HUD font, 3 on the large party font, and a light outline
// gets a dark rim beyond it. Pale sky, floors and bright grass behind it then
// no longer wash it out.
void drawHudText(rt::World& w, int font, std::string_view text, double x, double y,
                 rt::Color colour, rt::HAlign h = rt::HAlign::Left, rt::VAlign v = rt::VAlign::Top,
                 bool turned = false);

} // namespace game
