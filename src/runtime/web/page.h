#pragma once
// The game in a browser page: the frame loop on the browser's animation
// frames, the saves in the page's storage, the options from the page's query.

#include "runtime/engine.h"

namespace rt {

// Starts the game and returns at once: the browser calls each frame after.
// Returns 2, the page told why, when an option or the input script is wrong.
int runPage(const GameDefinition& game, int argc, char** argv);

} // namespace rt
