#include "defence/rooms.h"

#include "defence/boss.h"
#include "defence/cat_party.h"
#include "defence/level_select.h"
#include "defence/waves.h"
#include "runtime/placement.h"
#include "runtime/world.h"
#include "shell/navigation.h"
#include "shell/rooms.h"

namespace game {
namespace {

using rt::at;

// The house stands at the road's end, its door on the road's last point.
constexpr double kHouseX = 946, kHouseY = 390;
// The controller stands in the middle: the loss screen opens where it stands.
constexpr double kControllerX = 512, kControllerY = 384;

// The robot cat on the left of the night yard, facing the house; its ear and
// glowing eyes sit on its head.
constexpr double kRobotX = 210, kRobotY = 470;
constexpr double kEarDx = 40, kEarDy = -98;
constexpr double kEyesDx = 72, kEyesDy = -40;

rt::Placement house(int season) {
    return at<objGame4Control>(kHouseX, kHouseY, rt::showFrame<objGame4Control>(season));
}

// A wave level: the house first, since the controller reads it from its
// first frame; the home button last.
template <class Controller> std::vector<rt::Placement> waveLevel(int season) {
    return {house(season), at<Controller>(kControllerX, kControllerY), homeButton()};
}

std::vector<rt::Placement> bossLevel() {
    return {
        house(4),
        at<objSpawnerLvl5>(kControllerX, kControllerY),
        at<objRobotCat>(kRobotX, kRobotY),
        at<objRobotEar>(kRobotX + kEarDx, kRobotY + kEarDy, [](objRobotEar& e) { e.depth = -1; }),
        at<objRocketEyes>(kRobotX + kEyesDx, kRobotY + kEyesDy,
                          [](objRocketEyes& e) { e.depth = -2; }),
        homeButton()};
}

// The level select: levels 1 to 4 in a row, the boss's button on its own below.
std::vector<rt::Placement> levelSelect() {
    return {at<butLevel1>(200, 330), at<butLevel2>(408, 330), at<butLevel3>(616, 330),
            at<butLevel4>(824, 330), at<butLevel5>(512, 560), homeButton()};
}

// The boss tune loops for the fight only. After a lost fight the level
// select lets the lose sound play out, and with it everything else; the tune
// ends here all the same.
void startLevelSelect(rt::World& w) {
    if (w.sound().isPlaying("sfxCopyCat")) w.sound().stop("sfxCopyCat");
}

} // namespace

std::vector<rt::RoomDef> defenceRooms() {
    return {
        room(rmGame4Select, "sprBackGame4Select", levelSelect(), startLevelSelect),
        room(rmGame4lvl1, "sprBackGame4lvl1", waveLevel<objSpawnerGame>(0)),
        room(rmGame4lvl2, "sprBackGame4lvl2", waveLevel<objSpawnerLvl2>(1)),
        room(rmGame4lvl3, "sprBackGame4lvl3", waveLevel<objSpawnerLvl3>(2)),
        // Level 4 runs the five hard waves: a real last test before the boss.
        room(rmGame4lvl4, "sprBackGame4lvl4", waveLevel<objSpawnerLvl4>(3)),
        room(rmGame4lvl5, "sprBackGame4lvl5", bossLevel()),
        room(rmCatParty, "sprBackCatParty", {at<objCatParty>(512, 384)}),
    };
}

} // namespace game
