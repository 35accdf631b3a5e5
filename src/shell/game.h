#pragma once
// Pawplay as the engine sees it: its content, rooms and globals.

#include "runtime/engine.h"

namespace game {

rt::GameDefinition pawplay();

// Registers the sprite, font and path tables (idempotent).
void registerContent();

} // namespace game
