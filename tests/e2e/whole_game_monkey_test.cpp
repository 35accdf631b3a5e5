// Random paws over the whole game: through every menu, in and out of the
// games by their home controls, for hours of game time. Nothing may crash
// (the suites run under the sanitizers), and no room may pile up instances.

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

class WholeGameMonkey : public ::testing::TestWithParam<unsigned> {};

TEST_P(WholeGameMonkey, WandersEveryRoomForHoursWithoutPilingUp) {
    TempDir dir;
    Game game(dir.str(), GetParam());
    game.launch();
    std::mt19937 rng(GetParam());
    std::uniform_real_distribution<double> unit(0, 1);
    // Where the home controls, icons and results buttons stand, so that the
    // paws leave rooms often; elsewhere anywhere on the canvas.
    const std::pair<double, double> spots[] = {{72, 72},   {32, 736},  {950, 690}, {512, 736},
                                               {70, 384},  {954, 384}, {742, 432}, {212, 250},
                                               {512, 250}, {812, 250}, {212, 530}, {512, 530},
                                               {812, 530}, {330, 400}, {694, 400}, {312, 650}};
    std::array<bool, 5> down{};
    std::set<int> visited;
    int peak = 0;
    for (int frame = 0; frame < 60 * 60 * 30; ++frame) {
        const int p = unit(rng) < 0.6 ? 0 : static_cast<int>(unit(rng) * 5) % 5;
        if (unit(rng) < 0.15) {
            if (down[p]) {
                game.up(p);
                down[p] = false;
            } else {
                auto [x, y] = unit(rng) < 0.5
                                  ? spots[static_cast<std::size_t>(unit(rng) * std::size(spots)) %
                                          std::size(spots)]
                                  : std::pair{unit(rng) * 1024, unit(rng) * 768};
                game.down(p, x, y);
                down[p] = true;
            }
        }
        game.step();
        visited.insert(game.room());
        peak = std::max(peak, game.world().instanceCount());
        ASSERT_LT(game.world().instanceCount(), 200) << "frame " << frame;
    }
    EXPECT_GE(visited.size(), 5u) << "the paws should get around";
    RecordProperty("rooms", static_cast<int>(visited.size()));
    RecordProperty("peak", peak);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGameMonkey, ::testing::Values(1u, 2u, 3u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             std::string name = "seed";
                             name += std::to_string(info.param);
                             return name;
                         });

} // namespace
