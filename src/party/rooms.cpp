#include "party/rooms.h"

#include "runtime/placement.h"
#include "runtime/world.h"
#include "shell/navigation.h"
#include "shell/rooms.h"

namespace game {

std::vector<rt::RoomDef> partyRooms() {
    using rt::at;
    using rt::showFrame;
    auto partyExit = [] {
        std::vector<rt::Placement> placed;
        addPartyExit(placed);
        return placed;
    };
    return {
        room(rmGameSelect, "sprBackGameSelect",
             {at<objGameSelect>(300, 410,
                                [](objGameSelect& g) {
                                    g.type = 0;
                                    g.imageIndex = 1;
                                }),
              at<objGameSelect>(724, 410, [](objGameSelect& g) { g.type = 1; }), homeButton()}),
        room(rmFootballMenu, "sprBackFootballMenu",
             {at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(0)),
              at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(2)), homeButton()}),
        room(rmFootball, "sprBackFootball", partyExit()),
        room(rmHandMenu, "sprBackHandMenu",
             {at<objPlayerSelect>(222, 400, showFrame<objPlayerSelect>(0)),
              at<objPlayerSelect>(512, 400, showFrame<objPlayerSelect>(1)),
              at<objPlayerSelect>(802, 400, showFrame<objPlayerSelect>(2)), homeButton()}),
        room(rmHandGrab, "sprBackHandGrab", partyExit()),
    };
}

} // namespace game
