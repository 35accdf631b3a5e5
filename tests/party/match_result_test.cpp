// The result display: signs pulse four times 15 frames apart and go; the
// buttons stay locked until then, open the frame after, slide in, and count
// a tap during the slide; the rematch keeps the players and zeroes the scores.

#include <gtest/gtest.h>

#include "party/match_result.h"
#include "party/party_support.h"
#include "party/whack.h"

namespace {

using namespace testing_support;

// A whack room with a sign made as a win makes it, at frame 10.
void signAt10(Game& game, int players) {
    startParty(game, game::rmHandGrab, players);
    game.step(9);
    game.world().create<game::objWinner>(312, 484).imageIndex = 0;
}

TEST(MatchResult, ASignPulsesFourTimesThenOpensTheButtonsOnce) {
    TempDir dir;
    Game game(dir.str());
    signAt10(game, 2);
    const auto* sign = game.world().first<game::objWinner>();
    std::vector<double> scales;
    for (int f = 0; f < 59; ++f) {
        game.step();
        scales.push_back(sign->xscale);
    }
    // Each pulse starts from 1 and holds 1.2 after 5 frames, 15 frames apart.
    for (int pulse = 0; pulse < 4; ++pulse) {
        EXPECT_DOUBLE_EQ(scales[static_cast<std::size_t>(15 * pulse + 4)], 1.2) << pulse;
        EXPECT_LT(scales[static_cast<std::size_t>(15 * pulse)], 1.2) << pulse;
    }
    const auto* play = game.world().first<game::objPlay>();
    EXPECT_EQ(play->lock, 1);
    game.step(); // frame 70: the sign goes
    EXPECT_FALSE(game.world().exists<game::objWinner>());
    EXPECT_EQ(createdFrames(game, "obj_banner").size(), 1u);
    EXPECT_EQ(play->lock, 1);
    game.step(); // frame 71: open, and sliding
    EXPECT_EQ(play->lock, 0);
    game.step(15);
    EXPECT_EQ(play->x, 632);
    EXPECT_EQ(game.world().first<game::objMenu>()->x, 392);
    int victories = 0;
    for (const auto& e : game.traceOf("sound")) victories += e.value("sound", "") == "sfxVictory";
    EXPECT_EQ(victories, 1);
}

TEST(MatchResult, LockedButtonsIgnoreTapsAndATapDuringTheSlideCounts) {
    struct Case {
        const char* name;
        int tapAfterOpen; // frames after the buttons open; -1: before
        bool rematch;     // tap the rematch button, else the menu button
        game::RoomId to;
    };
    const Case cases[] = {
        {"rematch while locked", -1, true, game::rmHandGrab},
        {"menu while locked", -1, false, game::rmHandGrab},
        {"rematch mid-slide", 5, true, game::rmHandGrab},
        {"menu mid-slide", 5, false, game::rmSelect},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Game game(dir.str());
        signAt10(game, 3);
        game.g().p1score = 3;
        game.g().p4score = -2;
        if (c.tapAfterOpen >= 0)
            game.step(61 + c.tapAfterOpen);
        else
            game.step(30);
        const rt::Instance* b =
            c.rematch ? static_cast<rt::Instance*>(game.world().first<game::objPlay>())
                      : game.world().first<game::objMenu>();
        // Off screen while locked: tap where it will stand.
        const double tx = c.tapAfterOpen >= 0 ? b->x : (c.rematch ? 632 : 392);
        const std::size_t roomsBefore = game.traceOf("room").size();
        game.tap(tx, b->y);
        EXPECT_EQ(game.room(), c.to) << c.name;
        const bool restarted = game.traceOf("room").size() > roomsBefore;
        EXPECT_EQ(restarted, c.tapAfterOpen >= 0) << c.name;
        if (c.rematch && restarted) {
            EXPECT_EQ(game.g().players, 3) << "the players stay";
            EXPECT_EQ(game.g().p1score, 0);
            EXPECT_EQ(game.g().p4score, 0);
            EXPECT_EQ(game.world().count<game::objZplayer4>(), 1);
            EXPECT_EQ(game.world().count<game::objZplayer3>(), 0);
        }
    }
}

} // namespace
