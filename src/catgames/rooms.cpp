#include "catgames/rooms.h"

#include "catgames/butterflies.h"
#include "catgames/game_clock.h"
#include "catgames/laser_dot.h"
#include "catgames/mouse_chase.h"
#include "catgames/results.h"
#include "runtime/placement.h"
#include "runtime/world.h"
#include "shell/navigation.h"
#include "shell/play_time.h"
#include "shell/rooms.h"
#include "shell/walls.h"

namespace game {
namespace {

using rt::at;
using rt::showFrame;

// The timed games' menus: the three play-time buttons in a row below the
// option buttons, the marker over the chosen one.
std::vector<rt::Placement> withPlayTimeRow(std::vector<rt::Placement> placed) {
    constexpr double y = 650;
    placed.push_back(at<objPlayTime>(312, y));
    placed.push_back(at<objPlayTime2>(512, y));
    placed.push_back(at<objPlayTime3>(712, y));
    placed.push_back(at<objSelectSmall>(512, y - 87));
    return placed;
}

// The mouse chase: the clock comes first, because each mouse takes its speed
// from what the clock has just set.
std::vector<rt::Placement> mouseChase() {
    std::vector<rt::Placement> placed{at<objCounterDown>(40, 40), at<objMouse>(300, 300),
                                      at<objMouse>(724, 300), at<objMouse>(512, 520)};
    addBoundaryWalls(placed);
    placeResults<0>(placed);
    addTwoFingerExit(placed);
    return placed;
}

// The butterfly meadow: the controller first, so that its silence comes
// before the room set-up starts the ambience; clouds in the sky above.
std::vector<rt::Placement> butterflyMeadow() {
    std::vector<rt::Placement> placed{at<objController>(512, 384), at<objWolk>(240, 160),
                                      at<objWolk>(600, 110), at<objWolk>(870, 250)};
    placeResults<1>(placed);
    addTwoFingerExit(placed);
    return placed;
}

// The laser dot: objControl3 before the clock, so that its silence cannot cut
// the clock's miaow; one game dot in the middle and three drifting dots,
// walled in.
std::vector<rt::Placement> laserDot(std::function<void(objLaserdotGame&)> bigLook = {}) {
    std::vector<rt::Placement> placed{at<objControl3>(0, 0),
                                      at<objCounterdown2>(40, 40),
                                      at<objLaserdotGame>(512, 384, std::move(bigLook)),
                                      at<objLaserdot>(250, 250),
                                      at<objLaserdot>(780, 300),
                                      at<objLaserdot>(420, 560)};
    addBoundaryWalls(placed);
    placeResults<2>(placed);
    addTwoFingerExit(placed);
    return placed;
}

// The laser-dot menu: two dots drift behind the buttons as a foretaste of
// the game.
std::vector<rt::Placement> withLaserMenuDots(std::vector<rt::Placement> placed) {
    placed.push_back(at<objLaserdot>(200, 180, showFrame<objLaserdot>(2)));
    placed.push_back(at<objLaserdot>(820, 200, [](objLaserdot& d) {
        d.setSprite("sprLaserdotSmall");
        d.imageIndex = 1;
    }));
    addBoundaryWalls(placed);
    return placed;
}

} // namespace

std::vector<rt::RoomDef> catGameRooms() {
    return {
        room(rmGame1menu, "sprBackGame1menu",
             withPlayTimeRow({at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(5)),
                              at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(6)),
                              homeButton()})),
        room(rmGame1, "sprBackGame1", mouseChase()),
        room(rmGame2, "sprBackGame2", butterflyMeadow(),
             [](rt::World& w) { w.sound().play("sfxNature", true); }),
        room(rmGame3menu, "sprBackGame3menu",
             withLaserMenuDots(withPlayTimeRow(
                 {at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(3)),
                  at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(4)), homeButton()}))),
        room(rmGame3, "sprBackGame3", laserDot()),
        room(rmGame3big, "sprBackGame3big", laserDot([](objLaserdotGame& d) {
                 d.setSprite("sprLaserdot");
                 d.imageIndex = 2;
             })),
    };
}

} // namespace game
