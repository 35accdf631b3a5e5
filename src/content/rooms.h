#pragma once
// The rooms in room order. The five defence levels follow one another, so
// that "next level" is the next room.

#include <vector>

#include "runtime/room.h"

namespace game {

enum RoomId : int {
    rmIntro,
    rmSelect,
    rmSoundMenu,
    rmGame1menu,
    rmGame1,
    rmGame2,
    rmGame3menu,
    rmGame3,
    rmGame3big,
    rmGame4Select,
    rmGame4lvl1,
    rmGame4lvl2,
    rmGame4lvl3,
    rmGame4lvl4,
    rmGame4lvl5,
    rmGameSelect,
    rmFootballMenu,
    rmFootball,
    rmHandMenu,
    rmHandGrab,
    rmCatParty,
    kRoomCount
};

std::vector<rt::RoomDef> roomTable();

} // namespace game
