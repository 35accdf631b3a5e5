#pragma once
// The party games' rooms: the party select screen, the two player-count
// menus, the football pitch and whack-the-gnome's lawn.

#include <vector>

#include "runtime/room.h"

namespace game {

std::vector<rt::RoomDef> partyRooms();

} // namespace game
