#pragma once
// How HUDs, readouts and clocks write their numbers.

#include <string>

namespace game {

// A score or percentage as the game shows it: a whole number, no decimals.
std::string scoreText(double score);

} // namespace game
