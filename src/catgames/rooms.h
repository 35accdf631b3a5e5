#pragma once
// The cat games' rooms: their two menus, the mouse chase, the butterfly
// meadow and the two laser-dot rooms.

#include <vector>

#include "runtime/room.h"

namespace game {

std::vector<rt::RoomDef> catGameRooms();

} // namespace game
