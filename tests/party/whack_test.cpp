// Whack the gnome: when targets come and go, who scores a press, the bomb's
// cost and red flashes, the frame rules of a press, and the win.

#include <gtest/gtest.h>

#include <vector>

#include "party/match_result.h"
#include "party/party_support.h"
#include "party/whack.h"

namespace {

using namespace testing_support;

// Steps until a target of kind T is up; returns the frame it came.
template <class T> long waitFor(Game& game, long limit = 2000) {
    while (!game.world().exists<T>() && game.world().frame() < limit) {
        // Keep bombs and gnomes of the other kind out of the way by letting them go.
        game.step();
    }
    return game.world().frame();
}

const rt::Key kKeys[] = {rt::Key::U, rt::Key::I, rt::Key::O, rt::Key::P};

void press(Game& game, int player) {
    key(game, kKeys[player], true);
}
void lift(Game& game, int player) {
    key(game, kKeys[player], false);
}

TEST(Whack, TheFirstTargetComesBetween60And120FramesAndGoesAfter60) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TempDir dir;
        Game game(dir.str(), seed);
        startParty(game, game::rmHandGrab, 2);
        long first = -1, gone = -1;
        for (long f = 1; f <= 400 && gone < 0; ++f) {
            game.step();
            const bool up =
                game.world().exists<game::objGnome>() || game.world().exists<game::objBomb>();
            if (up && first < 0) first = f;
            if (!up && first >= 0) gone = f;
        }
        EXPECT_GE(first, 60) << seed;
        EXPECT_LE(first, 120) << seed;
        EXPECT_EQ(gone, first + 60) << seed;
    }
}

TEST(Whack, SimultaneousPressesScoreOneGnomeOnceForTheFirstFigure) {
    TempDir dir;
    Game game(dir.str(), 2);
    startParty(game, game::rmHandGrab, 4);
    for (int tries = 0; tries < 20 && !game.world().exists<game::objGnome>(); ++tries) {
        waitFor<game::objGnome>(game);
        if (game.world().exists<game::objBomb>()) game.step(61);
    }
    ASSERT_TRUE(game.world().exists<game::objGnome>());
    for (int p = 0; p < 4; ++p) press(game, p);
    game.step();
    EXPECT_EQ(game.g().p1score, 1) << "figure 1 comes first in the room";
    EXPECT_EQ(game.g().p2score + game.g().p3score + game.g().p4score, 0);
    EXPECT_FALSE(game.world().exists<game::objGnome>());
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(game.world().first<game::objZplayer1>()->frame(), 1) << "pressed look";
}

TEST(Whack, ABombAtZeroLeavesMinusTwoAndThreeRedFlashes) {
    TempDir dir;
    Game game(dir.str(), 3);
    startParty(game, game::rmHandGrab, 2);
    for (int tries = 0; tries < 20 && !game.world().exists<game::objBomb>(); ++tries) {
        waitFor<game::objBomb>(game);
        if (game.world().exists<game::objGnome>()) game.step(61);
    }
    ASSERT_TRUE(game.world().exists<game::objBomb>());
    const auto* figure = game.world().first<game::objZplayer2>();
    press(game, 1);
    game.step();
    const long pressed = game.world().frame();
    EXPECT_EQ(game.g().p2score, -2);
    EXPECT_EQ(game.world().count<game::objBomb2>(), 1);
    std::vector<long> redFrames;
    for (int f = 1; f <= 24; ++f) {
        game.step();
        if (figure->tint.r == 255 && figure->tint.g == 0)
            redFrames.push_back(game.world().frame() - pressed);
    }
    EXPECT_EQ(redFrames, (std::vector<long>{3, 4, 5, 9, 10, 11, 15, 16, 17}));
    bool shown = false;
    for (const auto& t : textsOf(game)) shown |= t.text == "-2" && t.turned;
    EXPECT_TRUE(shown) << "player 2's turned readout";
}

TEST(Whack, ATargetRunningOutInThePressFrameIsGoneAndOnePoppingUpCounts) {
    struct Case {
        const char* name;
        int pressAt; // frames after the gnome came up
        double points;
    };
    const Case cases[] = {
        {"the frame it pops up", 0, 1},
        {"its last frame", 59, 1},
        {"the frame it runs out", 60, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Game game(dir.str(), 2);
        startParty(game, game::rmHandGrab, 2);
        long up = -1;
        // Replay to find when a gnome comes, then press in the chosen frame.
        for (int tries = 0; tries < 20 && up < 0; ++tries) {
            waitFor<game::objGnome>(game);
            if (game.world().exists<game::objGnome>())
                up = game.world().frame();
            else
                game.step(61);
        }
        ASSERT_GT(up, 0);
        TempDir dir2;
        Game again(dir2.str(), 2);
        startParty(again, game::rmHandGrab, 2);
        while (again.world().frame() < up + c.pressAt - 1) again.step();
        press(again, 0);
        again.step();
        EXPECT_EQ(again.g().p1score, c.points) << c.name;
    }
}

TEST(Whack, TheFirstToThreeWinsAndNothingComesAfter) {
    TempDir dir;
    Game game(dir.str(), 5);
    startParty(game, game::rmHandGrab, 2);
    // Player 1 presses on every gnome; player 2 avoids the bombs too.
    long won = -1;
    for (long f = 0; f < 8000 && won < 0; ++f) {
        const bool gnome = game.world().exists<game::objGnome>();
        if (gnome) press(game, 0);
        game.step();
        if (gnome) lift(game, 0);
        if (game.g().gnomeplay == 0) won = game.world().frame();
    }
    ASSERT_GT(won, 0);
    EXPECT_EQ(game.g().p1score, 3);
    const auto* figure = game.world().first<game::objZplayer1>();
    EXPECT_EQ(figure->sprite->name, "sprZplayer1Win");
    EXPECT_NE(figure->path(), nullptr);
    EXPECT_EQ(createdFrames(game, "objWinner").size(), 1u);
    // Nobody else wins, and no target comes again.
    for (long f = 0; f < 600; ++f) {
        press(game, 1);
        game.step();
        lift(game, 1);
        game.step();
        ASSERT_FALSE(game.world().exists<game::objGnome>());
        ASSERT_FALSE(game.world().exists<game::objBomb>());
    }
    EXPECT_EQ(game.g().p2score, 0);
    EXPECT_EQ(createdFrames(game, "objWinner").size(), 1u);
}

} // namespace
