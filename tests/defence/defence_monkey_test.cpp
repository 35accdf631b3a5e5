// An hour of random paws on every defence level: whatever the paws do, the
// levels are won and lost over and over without a fault, and nothing piles up.

#include <gtest/gtest.h>

#include <algorithm>

#include "catgames/monkey_paws.h"
#include "defence/boss.h"
#include "defence/defence_support.h"
#include "defence/outcomes.h"

namespace {

using namespace testing_support;

class DefenceMonkey : public ::testing::TestWithParam<game::RoomId> {};

TEST_P(DefenceMonkey, AnHourOfPawsOnALevel) {
    const game::RoomId level = GetParam();
    TempDir dir;
    Game game(dir.str(), 17 + level);
    MonkeyPaws paws(level);
    game.startIn(level);
    int won = 0, lost = 0, peak = 0, panelFrames = 0;
    for (int f = 0; f < kHourOfFrames; ++f) {
        // Back into the level after a loss, and after a win once the panel
        // has stood a while; the paws may also find the home button.
        const bool panel = game.world().exists<game::objLevelComplete>() ||
                           game.world().exists<game::objGameComplete>();
        panelFrames = panel ? panelFrames + 1 : 0;
        if (panelFrames == 1) ++won;
        if (game.room() != level || panelFrames > 300) {
            lost += game.room() == game::rmGame4Select;
            paws.lift(game);
            game.world().goTo(level);
            game.step();
            continue;
        }
        paws.move(game);
        game.step();
        peak = std::max(peak, game.world().instanceCount());
        ASSERT_LT(game.world().instanceCount(), 150) << "frame " << f;
        ASSERT_LE(std::abs(game.world().viewX), 2);
    }
    EXPECT_GT(won + lost, 5) << "levels end, won or lost";
    RecordProperty("won", won);
    RecordProperty("lost", lost);
    RecordProperty("peak", peak);
}

INSTANTIATE_TEST_SUITE_P(Levels, DefenceMonkey,
                         ::testing::Values(game::rmGame4lvl1, game::rmGame4lvl2, game::rmGame4lvl3,
                                           game::rmGame4lvl4, game::rmGame4lvl5),
                         roomCaseName);

} // namespace
