#pragma once
// The house defence's rooms: the level select, the five levels and the cat
// party that celebrates the last one.

#include <vector>

#include "runtime/room.h"

namespace game {

std::vector<rt::RoomDef> defenceRooms();

} // namespace game
