// A finger that was already down when an outcome's buttons appeared does not
// tap them when it lifts: not the home button of a level-complete panel that
// opens under the paw that caught the last mouse, nor level 1's button or the
// home button on the level select that a lost level leads to.

#include <gtest/gtest.h>

#include <cmath>

#include "defence/defence_support.h"
#include "defence/outcomes.h"

namespace {

using namespace testing_support;

// The level-complete panel's home button stands at (412, 459), on level 1's road.
constexpr double kHomeX = 412, kHomeY = 459;

// Plays level 1 to its last wave with the road cleared, then leaves only the
// wave's last mouse running until it comes near the home button's place;
// null when it never does.
const game::objMouseGame4* lastMouseNearHome(Game& game) {
    rt::World& w = game.world();
    for (long f = 0; f < 6000; ++f) {
        const auto* controller = w.first<game::objSpawnerGame>();
        if (!controller) return nullptr;
        const bool lastOut = controller->level == controller->lastLevel &&
                             controller->spawnNumber == 0 && attackers(game) > 0;
        if (!lastOut) {
            clearRoad(game);
        } else {
            game::objMouseGame4* last = nullptr;
            for (auto* m : w.all<game::objMouseGame4>()) last = m;
            for (auto* m : w.all<game::objMouseGame4>())
                if (m != last) m->destroy();
            for (auto* m : w.all<game::objMouseHard>()) m->destroy();
            if (last && std::abs(last->x - kHomeX) < 30 && std::abs(last->y - kHomeY) < 40)
                return last;
        }
        game.step();
    }
    return nullptr;
}

TEST(OutcomeTaps, APawOnTheLastMouseLiftedAsTheHomeButtonOpensUnderItStaysInTheLevel) {
    TempDir dir;
    Game game(dir.str(), 5);
    game.startIn(game::rmGame4lvl1);
    const game::objMouseGame4* mouse = lastMouseNearHome(game);
    ASSERT_NE(mouse, nullptr);
    const double pawX = mouse->x, pawY = mouse->y;
    // The paw comes down on the last mouse and is held for two frames; the
    // panel opens in the frame it lifts.
    game.down(0, pawX, pawY);
    game.step();
    ASSERT_EQ(attackers(game), 0) << "the paw caught the last mouse";
    game.step();
    game.up(0);
    game.step();
    ASSERT_EQ(createdFrames(game, "objHome"), std::vector<long>{game.world().frame()})
        << "the home button opens in the frame of the lift";
    ASSERT_EQ(game.room(), game::rmGame4lvl1) << "the lift is not a tap on the new button";
    const auto* home = game.world().first<game::objHome>();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->box().contains(pawX, pawY)) << "the paw lifts on the home button";
    game.step();
    EXPECT_EQ(game.room(), game::rmGame4lvl1);
    EXPECT_TRUE(game.world().exists<game::objLevelComplete>());
    // A tap of its own still leads home, in the frame of its release.
    game.down(0, pawX, pawY);
    game.step();
    game.up(0);
    game.step();
    EXPECT_EQ(game.room(), game::rmSelect);
    EXPECT_EQ(game.traceOf("room").back()["frame"], game.world().frame());
}

TEST(OutcomeTaps, AFingerHeldThroughALossIsNoTapOnTheLevelSelect) {
    // On the level select, level 1's button stands at (200, 330) and the home
    // button at (72, 72).
    struct Case {
        const char* how;
        double pressX, pressY; // where the finger came down in the level
        double liftX, liftY;   // where it lifts on the level select
        game::RoomId tapLeadsTo;
    };
    const Case cases[] = {
        {"held still over level 1's place", 200, 330, 200, 330, game::rmGame4lvl1},
        {"slid onto level 1's button", 900, 120, 200, 330, game::rmGame4lvl1},
        {"slid onto the home button", 900, 120, 72, 72, game::rmSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        Game game(dir.str(), 5);
        game.startIn(game::rmGame4lvl1);
        game.down(0, c.pressX, c.pressY);
        game.step();
        game.world().first<game::objGame4Control>()->baseHP = 0;
        while (game.room() != game::rmGame4Select) game.step();
        game.move(0, c.liftX, c.liftY);
        game.step(3);
        game.up(0);
        game.step();
        EXPECT_EQ(game.room(), game::rmGame4Select);
        EXPECT_EQ(game.traceOf("room").size(), 2u) << "no room started after the level select";
        game.tap(c.liftX, c.liftY);
        EXPECT_EQ(game.room(), c.tapLeadsTo) << "a tap of its own leads on";
    }
}

} // namespace
