#include "shell/rooms.h"

#include "runtime/placement.h"
#include "runtime/world.h"
#include "shell/navigation.h"
#include "shell/rating.h"
#include "shell/select_life.h"
#include "shell/sound_board.h"
#include "shell/startup.h"
#include "shell/walls.h"

namespace game {

rt::RoomDef room(RoomId id, const char* backdrop, std::vector<rt::Placement> placed,
                 std::function<void(rt::World&)> setup) {
    rt::RoomDef r;
    r.name = std::string(kRoomNames[static_cast<std::size_t>(id)]);
    r.backdrop = backdrop;
    r.placed = std::move(placed);
    r.setup = std::move(setup);
    return r;
}

namespace {

using rt::at;

// The select screen's life. The spawner comes first: it reseeds the random
// generator before the roaming mouse and the cool cat draw theirs. The cat
// and the rating prompt wait off-screen at the start of their paths, so a cat
// that stays away and a prompt that is not due are never seen.
std::vector<rt::Placement> withSelectLife(std::vector<rt::Placement> placed) {
    placed.push_back(at<objMouseSpawner>(0, 0));
    placed.push_back(at<objMouseSelect>(512, 390));
    placed.push_back(at<objSelectVlinder>(0, 0));
    placed.push_back(at<objSelectVlinder1>(0, 0));
    placed.push_back(at<objCoolCat>(-100, 700, [](objCoolCat& c) { c.xscale = c.yscale = 0.75; }));
    placed.push_back(at<objRate>(1184, 64));
    addBoundaryWalls(placed);
    return placed;
}

void startSelectScreen(rt::World& w) {
    // A finger still down from the room before taps nothing here.
    w.input().clearPointer();
    // The meadow's ambience belongs to the butterfly game, whatever else the
    // select screen lets play on.
    if (w.sound().isPlaying("sfxNature")) w.sound().stop("sfxNature");
}

} // namespace

std::vector<rt::RoomDef> shellRooms() {
    return {
        room(rmIntro, "sprBackIntro", {at<init_reclame>(0, 0), at<objIntro>(512, -150)}),
        room(rmSelect, "sprBackSelect",
             withSelectLife({at<objGame1>(212, 250), at<objGame2>(512, 250), at<objGame3>(812, 250),
                             at<objGame4>(212, 530), at<objMusic>(512, 530),
                             at<objFootballSelect>(812, 530)}),
             startSelectScreen),
        room(rmSoundMenu, "sprBackSoundMenu",
             // Two rows of three, the lower one standing on the backdrop's shelf.
             {at<objSound>(232, 295), at<objSound1>(512, 295), at<objSound2>(792, 295),
              at<objSound3>(232, 535), at<objSound4>(512, 535), at<objSound5>(792, 535),
              homeButton()},
             [](rt::World& w) { w.sound().stopAll(); }),
    };
}

} // namespace game
