// Whack the gnome: when targets come and go, who scores a press, the bomb's
// cost and red flashes, the frame rules of a press, and the win.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "party/match_result.h"
#include "party/party_support.h"
#include "party/whack.h"
#include "runtime/path.h"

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

// Figure 1 to 4 by its index 0 to 3; null when it removed itself.
const rt::Instance* figure(Game& game, int player) {
    rt::World& w = game.world();
    switch (player) {
    case 0:
        return w.first<game::objZplayer1>();
    case 1:
        return w.first<game::objZplayer2>();
    case 2:
        return w.first<game::objZplayer3>();
    default:
        return w.first<game::objZplayer4>();
    }
}

// Puts a gnome or a bomb up where the controller stands, as its timer does.
template <class T> void popUp(Game& game) {
    const auto* control = game.world().first<game::objWhackControl>();
    game.world().create<T>(control->x, control->y);
}

bool targetUp(Game& game) {
    return game.world().exists<game::objGnome>() || game.world().exists<game::objBomb>();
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
    for (int p = 0; p < 4; ++p) EXPECT_EQ(figure(game, p)->frame(), 1) << "figure " << p + 1;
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

// How long the lawn stays empty after a target goes, by how it went: after a
// press 40 to 90 frames, after a gnome nobody pressed 60 to 180, after a bomb
// nobody pressed 60 to 120; and two targets in five are bombs.
TEST(Whack, TheWaitForTheNextTargetFollowsHowTheLastOneWent) {
    enum How { Pressed, GnomeLeft, BombLeft, kHows };
    struct Range {
        const char* how;
        long lo, hi;
    };
    const Range ranges[kHows] = {
        {"after a press", 40, 90},
        {"after a gnome nobody pressed", 60, 180},
        {"after a bomb nobody pressed", 60, 120},
    };
    std::vector<long> waits[kHows];
    int gnomes = 0, bombs = 0, pressedGnomes = 0, pressedBombs = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        TempDir dir;
        Game game(dir.str(), seed);
        startParty(game, game::rmHandGrab, 2);
        bool wasUp = false, pressNext = false, pressed = false, wasGnome = false;
        long goneAt = -1;
        How how = Pressed;
        for (long f = 1; f <= 3000; ++f) {
            // Every other target is pressed, in the frame after it came.
            const bool pressNow = wasUp && pressNext && !pressed;
            if (pressNow) press(game, 0);
            game.step();
            if (pressNow) {
                lift(game, 0);
                pressed = true;
                game.g().p1score = 0; // nobody wins: the targets keep coming
            }
            const bool up = targetUp(game);
            if (up && !wasUp) {
                if (goneAt >= 0) waits[how].push_back(f - goneAt);
                wasGnome = game.world().exists<game::objGnome>();
                (wasGnome ? gnomes : bombs) += 1;
                pressNext = !pressNext;
                pressed = false;
            }
            if (!up && wasUp) {
                goneAt = f;
                if (pressed) {
                    how = Pressed;
                    (wasGnome ? pressedGnomes : pressedBombs) += 1;
                } else {
                    how = wasGnome ? GnomeLeft : BombLeft;
                }
            }
            wasUp = up;
        }
    }
    ASSERT_GT(pressedGnomes, 10);
    ASSERT_GT(pressedBombs, 10);
    for (int h = 0; h < kHows; ++h) {
        const Range& r = ranges[h];
        const std::vector<long>& w = waits[h];
        ASSERT_GE(w.size(), 30u) << r.how;
        const long lo = *std::min_element(w.begin(), w.end());
        const long hi = *std::max_element(w.begin(), w.end());
        EXPECT_GE(lo, r.lo) << r.how;
        EXPECT_LE(hi, r.hi) << r.how;
        // The whole range is drawn from, not a part of it.
        const long quarter = (r.hi - r.lo) / 4;
        EXPECT_LT(lo, r.lo + quarter) << r.how;
        EXPECT_GT(hi, r.hi - quarter) << r.how;
    }
    const double bombShare = double(bombs) / (bombs + gnomes);
    EXPECT_GT(bombShare, 0.3) << bombs << " bombs, " << gnomes << " gnomes";
    EXPECT_LT(bombShare, 0.5) << bombs << " bombs, " << gnomes << " gnomes";
}

TEST(Whack, FiguresThreeAndFourStandOnlyForTheirPlayers) {
    struct Case {
        int players;
        bool present[4];
    };
    const Case cases[] = {
        {2, {true, true, false, false}},
        {3, {true, true, false, true}},
        {4, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmHandGrab, c.players);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(figure(game, p) != nullptr, c.present[p])
                << c.players << " players, figure " << p + 1;
    }
}

// How long a press shows the pressed frame, and the sound it makes: figure 1
// holds it 8 frames, or 5 after a gnome that does not win; the others 3.
TEST(Whack, APressShowsThePressedFrameForItsFigureAndSoundsItsTarget) {
    enum Target { None, Gnome, Bomb };
    struct Case {
        int player;
        Target target;
        int framesShown;
        const char* sound; // null: silent
        int priority;
    };
    const Case cases[] = {
        {0, None, 8, nullptr, 0}, {0, Bomb, 8, "sfxWhackbomb", 1}, {0, Gnome, 5, "sfxGnomeHit", 2},
        {1, None, 3, nullptr, 0}, {1, Gnome, 3, "sfxGnomeHit", 2}, {2, Bomb, 3, "sfxWhackbomb", 1},
        {2, None, 3, nullptr, 0}, {3, Gnome, 3, "sfxGnomeHit", 2}, {3, None, 3, nullptr, 0},
    };
    const char* targets[] = {"nothing up", "a gnome up", "a bomb up"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("figure ") + std::to_string(c.player + 1) + ", " +
                     targets[c.target]);
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmHandGrab, 4);
        game.step();
        if (c.target == Gnome) popUp<game::objGnome>(game);
        if (c.target == Bomb) popUp<game::objBomb>(game);
        const std::size_t soundsBefore = game.traceOf("sound").size();
        press(game, c.player);
        game.step();
        lift(game, c.player);
        int shown = 0;
        while (figure(game, c.player)->frame() == 1 && shown < 30) {
            ++shown;
            game.step();
        }
        EXPECT_EQ(shown, c.framesShown);
        std::vector<nlohmann::json> played;
        const auto sounds = game.traceOf("sound");
        for (std::size_t i = soundsBefore; i < sounds.size(); ++i)
            if (sounds[i].value("action", "") == "play") played.push_back(sounds[i]);
        if (!c.sound) {
            EXPECT_TRUE(played.empty());
            continue;
        }
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0]["sound"], c.sound);
        EXPECT_EQ(played[0]["priority"], c.priority);
        EXPECT_EQ(played[0]["loop"], false);
    }
}

// Each winner takes its own win look, jumps 150 pixels towards its own corner
// on both axes, follows its own path, and its sign stands between the centre
// and its corner with its own frame.
TEST(Whack, EachWinnerJumpsToItsCornerAndRaisesItsOwnSign) {
    struct Case {
        int player;
        const char* sprite;
        double dx, dy;
        const char* path;
        double signX, signY;
        int signFrame;
    };
    const Case cases[] = {
        {0, "sprZplayer1Win", -150, 150, "pathWin1", 312, 484, 0},
        {1, "sprZplayer2Win", 150, -150, "pathWin2", 712, 284, 1},
        {2, "sprZplayer3Win", -150, -150, "pathWin3", 312, 284, 2},
        {3, "sprZplayer4Win", 150, 150, "pathWin4", 712, 484, 3},
    };
    double game::Globals::*const scores[] = {&game::Globals::p1score, &game::Globals::p2score,
                                             &game::Globals::p3score, &game::Globals::p4score};
    for (const Case& c : cases) {
        SCOPED_TRACE("figure " + std::to_string(c.player + 1));
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmHandGrab, 4);
        game.step();
        game.g().*scores[c.player] = 2;
        popUp<game::objGnome>(game);
        press(game, c.player);
        game.step();
        lift(game, c.player);
        EXPECT_EQ(game.g().*scores[c.player], 3);
        game.step(4);
        const rt::Instance* fig = figure(game, c.player);
        const double x0 = fig->x, y0 = fig->y;
        EXPECT_EQ(game.g().gnomeplay, 1) << "not yet: the win comes 5 frames after the press";
        game.step(); // the fifth frame: the win
        EXPECT_EQ(game.g().gnomeplay, 0);
        EXPECT_EQ(fig->sprite->name, c.sprite);
        // The path has carried it at most 5 pixels on from where it jumped to.
        EXPECT_LE(std::hypot(fig->x - (x0 + c.dx), fig->y - (y0 + c.dy)), 5.001);
        ASSERT_NE(fig->path(), nullptr);
        EXPECT_EQ(fig->path()->name(), c.path);
        ASSERT_EQ(game.world().count<game::objWinner>(), 1);
        const auto* sign = game.world().first<game::objWinner>();
        EXPECT_EQ(sign->x, c.signX);
        EXPECT_EQ(sign->y, c.signY);
        EXPECT_EQ(sign->frame(), c.signFrame);
    }
}
} // namespace
