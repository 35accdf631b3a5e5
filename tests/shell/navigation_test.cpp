// The room graph: icons, option buttons, home controls, the two-finger exit.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "runtime/sdl/sdl_canvas.h"
#include "shell/navigation.h"
#include "support/game_fixture.h"

namespace {

using game::RoomId;
using testing_support::Game;
using testing_support::TempDir;

// These tests play the room graph through its input: each builds a Game on a fresh TempDir, starts
// it in a room, feeds it touches and steps the world before reading the room, the globals or the
// trace. Input and room changes take effect in a step, so the order of down, move, up and step
// calls is part of what is tested. The tap helper covers plain presses; tests about sliding,
// holding or a second finger send the separate calls with a finger number. Tap is one row of the
// first test's table: where to start, where to touch, and what must hold afterwards.
struct Tap {
    RoomId from;
    double x, y;
    RoomId to;
    double players = -1, mouseblack = -1; // -1: not checked
};

TEST(Navigation, EveryIconAndMenuButtonLeadsWhereItShould) {
    const Tap taps[] = {
        {game::rmSelect, 212, 250, game::rmGame1menu},
        {game::rmSelect, 512, 250, game::rmGame2},
        {game::rmSelect, 812, 250, game::rmGame3menu},
        {game::rmSelect, 212, 530, game::rmGame4Select},
        {game::rmSelect, 512, 530, game::rmSoundMenu},
        {game::rmSelect, 812, 530, game::rmGameSelect, 4},
        {game::rmGame1menu, 330, 400, game::rmGame1, -1, 1},
        {game::rmGame1menu, 694, 400, game::rmGame1, -1, 0},
        {game::rmGame3menu, 330, 400, game::rmGame3big},
        {game::rmGame3menu, 694, 400, game::rmGame3},
        {game::rmGameSelect, 300, 410, game::rmFootballMenu, 4},
        {game::rmGameSelect, 724, 410, game::rmHandMenu, 4},
        {game::rmFootballMenu, 330, 400, game::rmFootball, 2},
        {game::rmFootballMenu, 694, 400, game::rmFootball, 4},
        {game::rmHandMenu, 222, 400, game::rmHandGrab, 2},
        {game::rmHandMenu, 512, 400, game::rmHandGrab, 3},
        {game::rmHandMenu, 802, 400, game::rmHandGrab, 4},
    };
    for (const Tap& t : taps) {
        // A new game for each row keeps the players and mouseblack values of one row from
        // satisfying the next.
        TempDir dir;
        Game game(dir.str());
        game.startIn(t.from);
        // 0.5 is neither of the values a row can expect, so the check for 0 or 1 passes only if
        // the tap itself wrote the value.
        game.g().mouseblack = 0.5;
        game.step();
        game.tap(t.x, t.y);
        EXPECT_EQ(game.room(), t.to)
            << game.world().rooms()[t.from].name << " tap " << t.x << "," << t.y;
        if (t.players >= 0) {
            EXPECT_EQ(game.g().players, t.players);
        }
        // Zero is a real expectation, as in the second rmGame1menu row, so only negative values
        // mean unchecked.
        if (t.mouseblack >= 0) {
            EXPECT_EQ(game.g().mouseblack, t.mouseblack);
        }
    }
}

TEST(Navigation, EveryMenuHasAHomeButton) {
    for (RoomId menu : {game::rmSoundMenu, game::rmGame1menu, game::rmGame3menu,
                        game::rmGame4Select, game::rmGameSelect, game::rmFootballMenu,
                        game::rmHandMenu, game::rmGame4lvl1, game::rmGame4lvl5}) {
        TempDir dir;
        Game game(dir.str());
        game.startIn(menu);
        game.step();
        // One fixed point serves every room in the list, so a button moved away from it in a
        // single room fails here, even if it still works.
        game.tap(72, 72);
        EXPECT_EQ(game.room(), game::rmSelect) << game.world().rooms()[menu].name;
    }
}

TEST(Navigation, MouseColourSurvivesARestart) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame1menu);
    game.tap(330, 400);
    ASSERT_EQ(game.room(), game::rmGame1);
    // The menu's button wrote the colour before the room began, so rebuilding the room must not
    // put a default in its place.
    game.world().restart();
    game.step();
    EXPECT_EQ(game.g().mouseblack, 1);
}

TEST(Navigation, GameSelectAlwaysResetsPlayersToFour) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmHandMenu);
    game.tap(222, 400);
    // The count has to be 2 first; otherwise the 4 below could be a leftover and not the work of
    // entering rmGameSelect.
    ASSERT_EQ(game.g().players, 2);
    game.world().goTo(game::rmGameSelect);
    game.step();
    EXPECT_EQ(game.g().players, 4);
}

TEST(Navigation, PlayerCountButtonsOutsideThePartyMenusOnlySetTheCount) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame4Select);
    auto& b = game.world().create<game::objPlayerSelect>(500, 500);
    // The image picks the count: image 1 must give 3 players. The room has no such button of its
    // own use here, so the test creates one.
    b.imageIndex = 1;
    game.tap(500, 500);
    EXPECT_EQ(game.g().players, 3);
    EXPECT_EQ(game.room(), game::rmGame4Select);
}

TEST(Navigation, PartyIconStopsAllSoundsOtherIconsStopNone) {
    // Counts the sound stops of the tap's frame, before the next room starts.
    auto stopsOnTap = [](double x, double y) {
        TempDir dir;
        Game game(dir.str());
        game.startIn(game::rmSelect);
        game.step();
        // Press and release are sent by hand, because the test must know exactly which frame
        // handles the release.
        game.down(0, x, y);
        game.step();
        game.up(0);
        // The release is handled by the next step, whose trace entries carry the current frame
        // number plus one, so the number is taken before stepping.
        const long tapFrame = game.world().frame() + 1;
        game.step();
        int stops = 0;
        bool otherRoom = false;
        for (const auto& e : game.trace()) {
            if (e["frame"] != tapFrame) continue;
            // Trace entries are read in order, so once the room event is seen, later stops in the
            // same frame belong to the new room and are left out.
            if (e["event"] == "room") otherRoom = true;
            if (!otherRoom && e["event"] == "sound" && e["action"] == "stop_all") ++stops;
        }
        // Without this, a tap that missed its icon would also count 0 stops and pass for the quiet
        // icons.
        EXPECT_TRUE(otherRoom);
        return stops;
    };
    EXPECT_EQ(stopsOnTap(812, 530), 1);
    EXPECT_EQ(stopsOnTap(212, 250), 0);
    EXPECT_EQ(stopsOnTap(512, 530), 0);
}

// Where the finger lifts decides, not where it went down: the first half presses inside and
// releases outside, the second does the reverse.
TEST(Navigation, HomeButtonFollowsTheRelease) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmSoundMenu);
    auto* home = game.world().first<game::objHomeButton>();
    game.down(0, 72, 72);
    game.step();
    EXPECT_EQ(home->frame(), 1);
    game.move(0, 400, 400);
    game.step();
    EXPECT_EQ(home->frame(), 1) << "sliding out keeps the pressed look";
    game.up(0);
    game.step();
    EXPECT_EQ(home->frame(), 0);
    EXPECT_EQ(game.room(), game::rmSoundMenu);

    game.down(0, 400, 400);
    game.step();
    game.move(0, 80, 70);
    game.step();
    game.up(0);
    game.step();
    EXPECT_EQ(game.room(), game::rmSelect) << "a press from outside released inside leads home";
}

class TwoFingerExit : public ::testing::TestWithParam<RoomId> {};

TEST_P(TwoFingerExit, NeedsTheHoldAndASecondFingerInTheCorner) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(GetParam());
    game.step();
    const auto* hold = game.world().first<game::objBackG1>();
    const auto* target = game.world().first<game::objBackG12>();
    ASSERT_NE(hold, nullptr);
    ASSERT_NE(target, nullptr);
    // The positions are copied while the room is running, since the test ends in another room. The
    // middle of the target is the mean of its edges.
    const double hx = hold->x, hy = hold->y;
    const rt::Rect a = target->area;
    const double mx = (a.left + a.right) / 2, my = (a.top + a.bottom) / 2;

    // One finger, anywhere, never leaves.
    for (auto [x, y] : {std::pair{hx, hy}, std::pair{mx, my}}) {
        game.down(0, x, y);
        game.step(3);
        game.up(0);
        game.step(2);
        EXPECT_EQ(game.room(), GetParam());
    }
    // Target first: that finger is touch point 0, so nothing happens.
    game.down(0, mx, my);
    // Stepping between the two presses makes the order certain: the finger on the target is
    // already down when the other arrives.
    game.step();
    game.down(1, hx, hy);
    game.step(3);
    EXPECT_EQ(game.room(), GetParam());
    game.up(0);
    game.up(1);
    game.step();
    // In a party room every corner is a player's key: holding the home
    // picture and pressing any key never leaves.
    const bool party = GetParam() == game::rmFootball || GetParam() == game::rmHandGrab;
    if (party) {
        game.down(0, hx, hy);
        game.step();
        for (auto [kx, ky] :
             {std::pair{120.0, 648.0}, std::pair{904.0, 120.0}, std::pair{120.0, 120.0},
              std::pair{904.0, 648.0}, std::pair{1000.0, 760.0}, std::pair{942.0, 686.0}}) {
            // Finger 0 stays on the home picture through the whole loop, while finger 1 presses
            // and lifts anew for each key.
            game.down(1, kx, ky);
            game.step(2);
            game.up(1);
            game.step();
            EXPECT_EQ(game.room(), GetParam()) << "a key at " << kx << ", " << ky;
        }
        game.up(0);
        game.step();
    }
    // On the border of the target area it does not count.
    game.down(0, hx, hy);
    game.step();
    // Each edge is tried with the other coordinate in the middle, so only the edge itself can keep
    // the finger out: first the left one, then the top one.
    game.down(1, a.left, my);
    game.step(2);
    game.move(1, mx, a.top);
    game.step(2);
    EXPECT_EQ(game.room(), GetParam());
    // Inside it does, in that frame or the next.
    game.move(1, a.left + 1, a.top + 1);
    game.step(2);
    EXPECT_EQ(game.room(), game::rmSelect);

    // Both fingers are still down on the select screen; lifting them taps nothing.
    game.step(3);
    // Finger 0 still rests where the old room's home picture was. The select screen must ask for a
    // press of its own and not act on these releases.
    game.up(1);
    game.up(0);
    game.step(3);
    EXPECT_EQ(game.room(), game::rmSelect);
}

INSTANTIATE_TEST_SUITE_P(Rooms, TwoFingerExit,
                         ::testing::Values(game::rmGame1, game::rmGame2, game::rmGame3,
                                           game::rmGame3big, game::rmFootball, game::rmHandGrab),
                         testing_support::roomCaseName);

// The hold area must not hide the home picture it surrounds: the picture's
// pixels are the same with and without the hold area drawn.
TEST(Navigation, TheHoldAreaLeavesTheHomePictureClear) {
    TempDir dir;
    Game game(dir.str());
    rt::SoftwareCanvas sc;
    for (const RoomId room : {game::rmGame1, game::rmGame2, game::rmGame3, game::rmGame3big}) {
        game.startIn(room);
        game.step();
        auto* hold = game.world().first<game::objBackG1>();
        ASSERT_NE(hold, nullptr);
        // Draws the world and copies the pixels of a disc of radius 22 around 32, 736. An offset
        // of 22, 0 is kept, as 484 <= 484, while 16, 16 is left out, as 512 > 484. Indexing by the
        // surface width relies on 32-bit pixels and rows without padding.
        auto picture = [&] {
            game.world().draw(sc.canvas());
            SDL_Surface* s = sc.surface();
            std::vector<std::uint32_t> px;
            for (int y = 736 - 22; y <= 736 + 22; ++y)
                for (int x = 32 - 22; x <= 32 + 22; ++x)
                    if ((x - 32) * (x - 32) + (y - 736) * (y - 736) <= 22 * 22)
                        px.push_back(static_cast<const std::uint32_t*>(s->pixels)[y * s->w + x]);
            return px;
        };
        const std::vector<std::uint32_t> withHold = picture();
        // No step is taken between the two drawings, so the hold area is the only thing that
        // changes.
        hold->visible = false;
        EXPECT_EQ(withHold, picture()) << game.world().roomDef().name;
    }
}

TEST(Navigation, AFingerDownWhenTheSelectScreenStartsTapsNothing) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmSoundMenu);
    game.down(0, 72, 72);
    game.step();
    game.move(0, 212, 250); // slide onto where an icon will be
    game.world().goTo(game::rmSelect);
    game.step();
    ASSERT_EQ(game.room(), game::rmSelect);
    // The finger now lies on the first game's icon, so if this release counted as a tap the room
    // would become rmGame1menu.
    game.up(0);
    game.step(2);
    EXPECT_EQ(game.room(), game::rmSelect);
    game.tap(212, 250);
    EXPECT_EQ(game.room(), game::rmGame1menu) << "a new press works again";
}

TEST(Navigation, ScrOverIsStrict) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmSelect);
    const rt::Sprite& home = rt::sprites().get("sprHomeButton"); // 120 x 120
    struct Case {
        double px, py;
        int want;
    };
    // Around 100 the 120 pixel sprite reaches from 100 - 60 = 40 to 100 + 60 = 160. So 40.1 and
    // 159.9 are over it, while exactly 40 or 160 is not.
    for (const Case c : {Case{100, 100, 1}, Case{159.9, 100, 1}, Case{160, 100, 0},
                         Case{40, 100, 0}, Case{100, 40.1, 1}, Case{100, 160, 0}}) {
        // The pointer is moved without being pressed, and the step lets the world take in the new
        // position before scr_over reads it.
        game.move(0, c.px, c.py);
        game.step();
        EXPECT_EQ(game::scr_over(game.world(), 100, 100, home), c.want) << c.px << "," << c.py;
    }
}

} // namespace
