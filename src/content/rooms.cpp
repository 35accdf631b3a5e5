#include "content/rooms.h"

#include "catgames/butterflies.h"
#include "catgames/game_clock.h"
#include "catgames/laser_dot.h"
#include "catgames/mouse_chase.h"
#include "catgames/results.h"
#include "catgames/walls.h"
#include "defence/cat_party.h"
#include "runtime/world.h"
#include "shell/navigation.h"
#include "shell/play_time.h"
#include "shell/rating.h"
#include "shell/select_life.h"
#include "shell/sound_board.h"
#include "shell/startup.h"

namespace game {
namespace {

template <class T> rt::Placement at(double x, double y, std::function<void(T&)> setup = {}) {
    rt::Placement p;
    p.make = [](rt::World& w, double px, double py) -> rt::Instance& { return w.place<T>(px, py); };
    p.x = x;
    p.y = y;
    if (setup) p.setup = [setup](rt::Instance& in) { setup(static_cast<T&>(in)); };
    return p;
}

template <class T> std::function<void(T&)> showFrame(int frame) {
    return [frame](T& t) { t.imageIndex = frame; };
}

rt::RoomDef room(const char* name, const char* backdrop, std::vector<rt::Placement> placed,
                 std::function<void(rt::World&)> setup = {}) {
    rt::RoomDef r;
    r.name = name;
    r.backdrop = backdrop;
    r.placed = std::move(placed);
    r.setup = std::move(setup);
    return r;
}

// Menus are for people: a plain home button in the top-left corner.
rt::Placement homeButton() {
    return at<objHomeButton>(72, 72);
}

// Cat games: a paw never holds two places at once, so only the two-finger
// exit leaves them.
void addTwoFingerExit(std::vector<rt::Placement>& placed) {
    placed.push_back(at<objBackGame1>(0, 0));
    placed.push_back(at<objBackG1>(32, 736));
    placed.push_back(at<objBackG12>(942, 686));
}

// Party rooms: the corners are the players' keys, so the hold area takes the
// home picture and stands between the two near corners.
void addPartyExit(std::vector<rt::Placement>& placed) {
    placed.push_back(at<objBackG1>(512, 736, [](objBackG1& b) {
        b.setSprite("sprHomeG1");
        b.imageIndex = 0;
        b.imageSpeed = 0;
    }));
    placed.push_back(at<objBackG12>(942, 686));
}

// Four solid walls just outside the canvas, thicker than the fastest prey
// moves in a frame (60 px), so nothing can pass through between two frames.
void addBoundaryWalls(std::vector<rt::Placement>& placed) {
    constexpr double t = 200; // thickness
    auto wall = [&](double x, double y, double w, double h) {
        placed.push_back(at<objWall>(x, y, [w, h](objWall& o) {
            o.xscale = w / 100;
            o.yscale = h / 100;
        }));
    };
    wall(-t, -t, rt::kCanvasWidth + 2 * t, t);
    wall(-t, rt::kCanvasHeight, rt::kCanvasWidth + 2 * t, t);
    wall(-t, 0, t, rt::kCanvasHeight);
    wall(rt::kCanvasWidth, 0, t, rt::kCanvasHeight);
}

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

std::vector<rt::RoomDef> roomTable() {
    std::vector<rt::RoomDef> rooms(kRoomCount);
    auto set = [&](RoomId id, rt::RoomDef def) { rooms[id] = std::move(def); };

    set(rmIntro,
        room("rmIntro", "sprBackIntro", {at<init_reclame>(0, 0), at<objIntro>(512, -150)}));

    set(rmSelect,
        room("rmSelect", "sprBackSelect",
             withSelectLife({at<objGame1>(212, 250), at<objGame2>(512, 250),
                             at<objGame3>(812, 250), at<objGame4>(212, 530),
                             at<objMusic>(512, 530), at<objFootballSelect>(812, 530)}),
             // A finger still down from the room before taps nothing here.
             [](rt::World& w) { w.input().clearPointer(); }));

    set(rmSoundMenu,
        room("rmSoundMenu", "sprBackSoundMenu",
             // Two rows of three, the lower one standing on the backdrop's shelf.
             {at<objSound>(232, 295), at<objSound1>(512, 295), at<objSound2>(792, 295),
              at<objSound3>(232, 535), at<objSound4>(512, 535), at<objSound5>(792, 535),
              homeButton()},
             [](rt::World& w) { w.sound().stopAll(); }));

    set(rmGame1menu,
        room("rmGame1menu", "sprBackGame1menu",
             withPlayTimeRow({at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(5)),
                              at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(6)),
                              homeButton()})));
    set(rmGame1, room("rmGame1", "sprBackGame1", mouseChase()));
    set(rmGame2, room("rmGame2", "sprBackGame2", butterflyMeadow(),
                      [](rt::World& w) { w.sound().play("sfxNature", true); }));

    set(rmGame3menu,
        room("rmGame3menu", "sprBackGame3menu",
             withLaserMenuDots(withPlayTimeRow(
                 {at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(3)),
                  at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(4)), homeButton()}))));
    set(rmGame3, room("rmGame3", "sprBackGame3", laserDot()));
    set(rmGame3big, room("rmGame3big", "sprBackGame3big", laserDot([](objLaserdotGame& d) {
                             d.setSprite("sprLaserdot");
                             d.imageIndex = 2;
                         })));

    set(rmGame4Select, room("rmGame4Select", "sprBackGame4Select", {homeButton()}));
    const char* levels[] = {"rmGame4lvl1", "rmGame4lvl2", "rmGame4lvl3", "rmGame4lvl4",
                            "rmGame4lvl5"};
    const char* levelBacks[] = {"sprBackGame4lvl1", "sprBackGame4lvl2", "sprBackGame4lvl3",
                                "sprBackGame4lvl4", "sprBackGame4lvl5"};
    for (int i = 0; i < 5; ++i)
        set(static_cast<RoomId>(rmGame4lvl1 + i), room(levels[i], levelBacks[i], {homeButton()}));

    set(rmGameSelect,
        room("rmGameSelect", "sprBackGameSelect",
             {at<objGameSelect>(300, 410,
                                [](objGameSelect& g) {
                                    g.type = 0;
                                    g.imageIndex = 1;
                                }),
              at<objGameSelect>(724, 410, [](objGameSelect& g) { g.type = 1; }), homeButton()}));
    set(rmFootballMenu,
        room("rmFootballMenu", "sprBackFootballMenu",
             {at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(0)),
              at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(2)), homeButton()}));
    {
        std::vector<rt::Placement> placed;
        addPartyExit(placed);
        set(rmFootball, room("rmFootball", "sprBackFootball", std::move(placed)));
    }
    set(rmHandMenu,
        room("rmHandMenu", "sprBackHandMenu",
             {at<objPlayerSelect>(222, 400, showFrame<objPlayerSelect>(0)),
              at<objPlayerSelect>(512, 400, showFrame<objPlayerSelect>(1)),
              at<objPlayerSelect>(802, 400, showFrame<objPlayerSelect>(2)), homeButton()}));
    {
        std::vector<rt::Placement> placed;
        addPartyExit(placed);
        set(rmHandGrab, room("rmHandGrab", "sprBackHandGrab", std::move(placed)));
    }
    set(rmCatParty, room("rmCatParty", "sprBackCatParty", {at<objCatParty>(512, 384)}));
    return rooms;
}

} // namespace game
