#include "content/rooms.h"

#include "defence/cat_party.h"
#include "runtime/world.h"
#include "shell/navigation.h"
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

std::vector<rt::Placement> withTwoFingerExit(std::vector<rt::Placement> placed) {
    addTwoFingerExit(placed);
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
             {at<objGame1>(212, 250), at<objGame2>(512, 250), at<objGame3>(812, 250),
              at<objGame4>(212, 530), at<objMusic>(512, 530), at<objFootballSelect>(812, 530)},
             // A finger still down from the room before taps nothing here.
             [](rt::World& w) { w.input().clearPointer(); }));

    set(rmSoundMenu, room("rmSoundMenu", "sprBackSoundMenu", {homeButton()},
                          [](rt::World& w) { w.sound().stopAll(); }));

    set(rmGame1menu,
        room("rmGame1menu", "sprBackGame1menu",
             {at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(5)),
              at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(6)), homeButton()}));
    set(rmGame1, room("rmGame1", "sprBackGame1", withTwoFingerExit({})));
    set(rmGame2, room("rmGame2", "sprBackGame2", withTwoFingerExit({}),
                      [](rt::World& w) { w.sound().play("sfxNature", true); }));

    set(rmGame3menu,
        room("rmGame3menu", "sprBackGame3menu",
             {at<objPlayerSelect>(330, 400, showFrame<objPlayerSelect>(3)),
              at<objPlayerSelect>(694, 400, showFrame<objPlayerSelect>(4)), homeButton()}));
    set(rmGame3, room("rmGame3", "sprBackGame3", withTwoFingerExit({})));
    set(rmGame3big, room("rmGame3big", "sprBackGame3big", withTwoFingerExit({})));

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
