// An hour of random corner keys and paws in each party game, with a rematch
// after every match: no fault, bounded instances (star chains included),
// four corner keys, and no physics body without its instance.

#include <gtest/gtest.h>

#include <random>

#include "catgames/monkey_paws.h"
#include "party/match_result.h"
#include "party/party_support.h"
#include "runtime/physics.h"

namespace {

using namespace testing_support;

// One run of the test: the room to play and how many players to start it with.
struct PartyCase {
    game::RoomId room;
    int players;
};

class PartyMonkey : public ::testing::TestWithParam<PartyCase> {};

TEST_P(PartyMonkey, AnHourOfKeysAndPawsWithARematchAfterEveryMatch) {
    const PartyCase c = GetParam();
    TempDir dir;
    // The game's seed and the key generator's both come from the player count, so a failing case
    // replays with the same keys.
    Game game(dir.str(), 40 + c.players);
    startParty(game, c.room, c.players);
    MonkeyPaws paws(c.players);
    std::mt19937 rng(c.players);
    std::uniform_real_distribution<double> chance(0, 1);
    bool held[4] = {};
    int rematches = 0, peak = 0;
    for (int f = 0; f < kHourOfFrames; ++f) {
        // The last step may have left the room. Such a frame counts towards the hour but skips the
        // checks below.
        if (game.room() != c.room) { // the paws found the way home
            paws.lift(game);
            game.world().goTo(c.room);
            game.step();
            continue;
        }
        const auto* play = game.world().first<game::objPlay>();
        // A 0.1 chance per frame leaves the button standing about ten frames on average, so keys
        // and paws also act on the finished match.
        if (play && play->lock == 0 && chance(rng) < 0.1) {
            paws.lift(game);
            game.tap(play->x, play->y);
            ++rematches;
            continue;
        }
        // Each key flips with chance 0.05, so it stays down or up about 20 frames on average. held
        // makes presses and releases alternate.
        for (int k = 0; k < 4; ++k)
            if (chance(rng) < 0.05) {
                held[k] = !held[k];
                key(game, static_cast<rt::Key>(k), held[k]);
            }
        paws.move(game);
        game.step();
        rt::World& w = game.world();
        peak = std::max(peak, w.instanceCount());
        ASSERT_LT(w.instanceCount(), 120) << "frame " << f;
        // The room is read again because this step may have changed it. All four keys are expected
        // even with two players.
        ASSERT_EQ(w.input().virtualKeyCount(), w.room() == c.room ? 4 : 0);
        if (rt::Physics* ph = w.physics()) {
            int bodies = 0;
            // A negative body means none. Equal totals catch a body that outlives its instance: 5
            // bodies against 4 owners fails.
            for (const rt::Instance* in : w.instances()) bodies += in->body >= 0;
            ASSERT_EQ(ph->bodyCount(), bodies) << "frame " << f;
        }
    }
    // Without a rematch the hour would have covered one match at most.
    EXPECT_GE(rematches, 1) << "matches end and are played again";
    RecordProperty("rematches", rematches);
    RecordProperty("peak", peak);
}

INSTANTIATE_TEST_SUITE_P(Games, PartyMonkey,
                         ::testing::Values(PartyCase{game::rmFootball, 2},
                                           PartyCase{game::rmFootball, 4},
                                           PartyCase{game::rmHandGrab, 2},
                                           PartyCase{game::rmHandGrab, 3},
                                           PartyCase{game::rmHandGrab, 4}),
                         [](const ::testing::TestParamInfo<PartyCase>& info) {
                             // The player count keeps names unique where a room appears more than
                             // once.
                             return std::string(game::kRoomNames[info.param.room]) + "_" +
                                    std::to_string(info.param.players) + "players";
                         });

} // namespace
