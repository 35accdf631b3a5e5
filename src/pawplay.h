#pragma once
// Pawplay as the engine sees it: its content, its rooms gathered from the
// game folders in room order, and its globals.

#include <vector>

#include "runtime/engine.h"
#include "runtime/room.h"

namespace game {

rt::GameDefinition pawplay();

// Registers the sprite, font and path tables (idempotent).
void registerContent();

// Every room of the game, in room order. Throws std::logic_error when a room
// of the order is defined by no game folder, by two, or not at all in order.
std::vector<rt::RoomDef> roomTable();

} // namespace game
