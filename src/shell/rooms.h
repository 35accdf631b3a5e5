#pragma once
// The game's rooms in room order, by name. Each game folder defines its own
// rooms (placements, instance set-ups, room set-up) in its rooms.cpp; this
// table only says where each stands. The five defence levels follow one
// another, so that "next level" is the next room.

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "runtime/room.h"

namespace game {

#define PAWPLAY_ROOM_ORDER(X)                                                                      \
    X(rmIntro)                                                                                     \
    X(rmSelect)                                                                                    \
    X(rmSoundMenu)                                                                                 \
    X(rmGame1menu)                                                                                 \
    X(rmGame1)                                                                                     \
    X(rmGame2)                                                                                     \
    X(rmGame3menu)                                                                                 \
    X(rmGame3)                                                                                     \
    X(rmGame3big)                                                                                  \
    X(rmGame4Select)                                                                               \
    X(rmGame4lvl1)                                                                                 \
    X(rmGame4lvl2)                                                                                 \
    X(rmGame4lvl3)                                                                                 \
    X(rmGame4lvl4)                                                                                 \
    X(rmGame4lvl5)                                                                                 \
    X(rmGameSelect)                                                                                \
    X(rmFootballMenu)                                                                              \
    X(rmFootball)                                                                                  \
    X(rmHandMenu)                                                                                  \
    X(rmHandGrab)                                                                                  \
    X(rmCatParty)

enum RoomId : int {
#define PAWPLAY_ROOM_ID(name) name,
    PAWPLAY_ROOM_ORDER(PAWPLAY_ROOM_ID)
#undef PAWPLAY_ROOM_ID
        kRoomCount
};

inline constexpr std::array<std::string_view, kRoomCount> kRoomNames = {
#define PAWPLAY_ROOM_NAME(name) #name,
    PAWPLAY_ROOM_ORDER(PAWPLAY_ROOM_NAME)
#undef PAWPLAY_ROOM_NAME
};

// A room of the game: its name from the table, a backdrop, what stands in it
// and the room set-up.
rt::RoomDef room(RoomId id, const char* backdrop, std::vector<rt::Placement> placed,
                 std::function<void(rt::World&)> setup = {});

// The shell's own rooms: the intro, the select screen and the sound board.
std::vector<rt::RoomDef> shellRooms();

} // namespace game
