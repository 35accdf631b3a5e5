#include "defence/rooms.h"

#include "defence/cat_party.h"
#include "runtime/placement.h"
#include "runtime/world.h"
#include "shell/navigation.h"
#include "shell/rooms.h"

namespace game {

std::vector<rt::RoomDef> defenceRooms() {
    using rt::at;
    std::vector<rt::RoomDef> rooms;
    rooms.push_back(room(rmGame4Select, "sprBackGame4Select", {homeButton()}));
    const char* backdrops[] = {"sprBackGame4lvl1", "sprBackGame4lvl2", "sprBackGame4lvl3",
                               "sprBackGame4lvl4", "sprBackGame4lvl5"};
    for (int i = 0; i < 5; ++i)
        rooms.push_back(room(static_cast<RoomId>(rmGame4lvl1 + i), backdrops[i], {homeButton()}));
    rooms.push_back(room(rmCatParty, "sprBackCatParty", {at<objCatParty>(512, 384)}));
    return rooms;
}

} // namespace game
