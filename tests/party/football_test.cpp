// Cat football: the clock frame by frame and the whistle, goals and the goal
// pause, the kick-off reset, the run sounds of a team, the result of a win and
// of a draw, the feel of a dash, and matches of four players mashing keys.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "party/football.h"
#include "party/match_result.h"
#include "party/party_support.h"
#include "runtime/physics.h"

namespace {

using namespace testing_support;

constexpr long kKickOff = 30;

std::string clockText(Game& game, bool turned) {
    const auto* c = game.world().first<game::objFPcontrol>();
    for (const auto& t : textsOf(game))
        if (t.turned == turned && t.x == (turned ? 512 : c->x) && t.y == (turned ? 190 : c->y))
            return t.text;
    return "";
}

rt::Physics& physics(Game& game) {
    return *game.world().physics();
}

// Puts the ball just in front of a goal, rolling in.
void shootAt(Game& game, bool rightGoal) {
    auto* ball = game.world().first<game::objFootballPixel>();
    physics(game).setPosition(ball->body, {rightGoal ? 900.0 : 124.0, 384});
    physics(game).setVelocity(ball->body, {rightGoal ? 20.0 : -20.0, 0});
}

TEST(Football, TheClockRunsFrom160ToTheWhistle118SecondsAndTwoFramesLater) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 2);
    std::vector<std::string> shown{""};
    std::vector<long> whistles;
    for (long f = 1; f <= kKickOff + 3542 + 40; ++f) {
        game.step();
        shown.push_back(clockText(game, false));
        ASSERT_EQ(clockText(game, true), shown.back()) << "both clocks alike, frame " << f;
    }
    for (const auto& e : game.traceOf("sound"))
        if (e.value("sound", "") == "sfxFlute") whistles.push_back(e["frame"].get<long>());
    for (long f = 1; f < kKickOff; ++f) ASSERT_EQ(shown[f], "0:00") << f;
    EXPECT_EQ(shown[kKickOff], "1:60") << "the kick-off frame only";
    EXPECT_EQ(shown[kKickOff + 1], "1:59");
    EXPECT_EQ(shown[kKickOff + 30], "1:59");
    EXPECT_EQ(shown[kKickOff + 31], "1:58");
    std::vector<long> sixty;
    for (long f = 0; f < static_cast<long>(shown.size()); ++f)
        if (shown[f].ends_with(":60")) sixty.push_back(f);
    EXPECT_EQ(sixty, (std::vector<long>{kKickOff, kKickOff + 1771})) << "0:60 for one frame";
    EXPECT_EQ(shown[kKickOff + 1770], "1:01");
    EXPECT_EQ(shown[kKickOff + 3541], "0:01");
    EXPECT_EQ(shown[kKickOff + 3542], "0:00");
    EXPECT_EQ(shown.back(), "0:00");
    for (const std::string& s : shown) EXPECT_NE(s, "2:00");
    EXPECT_EQ(whistles, (std::vector<long>{kKickOff, kKickOff + 118 * 30 + 2}));
    EXPECT_EQ(createdFrames(game, "objWinner"),
              (std::vector<long>{kKickOff + 3552, kKickOff + 3552}));
}

TEST(Football, AGoalScoresOnceAndThePitchIsResetSixtyFramesLater) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 4);
    game.step(kKickOff + 20);
    auto* cat1 = game.world().first<game::objFootball1>();
    const double spotX = cat1->xx, spotY = cat1->yy;
    // Player 1 holds the key: the cat runs off its spot.
    key(game, rt::Key::U, true);
    game.step(10);
    EXPECT_GT(std::hypot(cat1->x - spotX, cat1->y - spotY), 20);

    shootAt(game, true);
    long scored = -1;
    for (int f = 0; f < 30 && scored < 0; ++f) {
        game.step();
        if (game.g().p1score == 1) scored = game.world().frame();
    }
    ASSERT_GT(scored, 0) << "red scores in the right goal";
    EXPECT_EQ(game.g().p2score, 0);
    EXPECT_EQ(game.world().count<game::objGoalScored>(), 1);
    const int celebrations =
        game.world().count<game::objPlayer1Party>() + game.world().count<game::objPlayer3Party>();
    EXPECT_EQ(celebrations, 1);
    // During the pause the ball scores nothing more.
    shootAt(game, true);
    game.step(20);
    shootAt(game, false);
    game.step(20);
    EXPECT_EQ(game.g().p1score, 1);
    EXPECT_EQ(game.g().p2score, 0);
    while (game.world().frame() < scored + 59) game.step();
    EXPECT_TRUE(game.world().sound().isPlaying("sfxGoal2"));
    game.step();
    // The reset: everyone on the spot, at rest, in the timer phase; the held
    // key goes on pushing in the same frame, by one frame's force.
    EXPECT_EQ(game.world().count<game::objGoalScored>(), 0);
    EXPECT_FALSE(game.world().sound().isPlaying("sfxGoal2"));
    auto* ball = game.world().first<game::objFootballPixel>();
    EXPECT_EQ(ball->x, ball->xx);
    EXPECT_EQ(ball->y, ball->yy);
    EXPECT_EQ(physics(game).velocity(ball->body).x, 0);
    auto* cat2 = game.world().first<game::objFootball2>();
    EXPECT_EQ(cat2->x, cat2->xx) << "a cat whose key is up spins on its spot";
    EXPECT_EQ(cat2->y, cat2->yy);
    EXPECT_LT(std::hypot(cat1->x - spotX, cat1->y - spotY), 3);
    const rt::Vec2 v = physics(game).velocity(cat1->body);
    const double speed = std::hypot(v.x, v.y);
    EXPECT_GT(speed, 0.5) << "one frame of the running force";
    EXPECT_LT(speed, 1.5);
    shootAt(game, false);
    game.step(30);
    EXPECT_EQ(game.g().p2score, 1) << "after the reset the ball scores again";
}

TEST(Football, AGoalInTheLastMinuteCountsAndNothingIsReset) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 2);
    const long whistle = kKickOff + 3542;
    while (game.world().frame() < whistle - 30) game.step();
    shootAt(game, false);
    while (game.world().frame() < whistle + 5) game.step();
    EXPECT_EQ(game.g().p2score, 1);
    auto* ball = game.world().first<game::objFootballPixel>();
    EXPECT_EQ(ball->play, 0);
    const double bx = ball->x;
    game.step(80);
    EXPECT_NE(ball->x, ball->xx) << "no kick-off reset after the whistle";
    (void)bx;
    // After the whistle the ball scores nothing.
    shootAt(game, true);
    game.step(30);
    EXPECT_EQ(game.g().p1score, 0);
    EXPECT_EQ(createdFrames(game, "objWinner").size(), 2u);
    EXPECT_GT(game.world().count<game::objWinnerStar>(), 0) << "blue won: its stars";
}

TEST(Football, ADrawShowsTheDrawSignsAndNoStarsAWinItsStarChains) {
    for (const bool win : {false, true}) {
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmFootball, 2);
        const long whistle = kKickOff + 3542;
        while (game.world().frame() < whistle - 100) game.step();
        if (win) shootAt(game, true);
        while (game.world().frame() < whistle + 10) game.step();
        std::vector<std::pair<std::string, int>> signs;
        for (const auto* s : game.world().all<game::objWinner>())
            signs.push_back({s->sprite->name, s->frame()});
        if (!win) {
            EXPECT_EQ(signs,
                      (std::vector<std::pair<std::string, int>>{{"sprDraw", 0}, {"sprDraw", 1}}));
            game.step(100);
            EXPECT_EQ(createdFrames(game, "objWinnerStar").size(), 0u);
            continue;
        }
        EXPECT_EQ(signs,
                  (std::vector<std::pair<std::string, int>>{{"sprWinner", 0}, {"sprWinner", 4}}));
        // Two chains: a star every 10 frames each, none outliving its fade.
        int most = 0;
        for (int f = 0; f < 600; ++f) {
            game.step();
            most = std::max(most, game.world().count<game::objWinnerStar>());
        }
        EXPECT_GE(most, 6);
        EXPECT_LE(most, 8);
        EXPECT_EQ(createdFrames(game, "obj_banner").size(), 1u);
        EXPECT_EQ(physics(game).bodyCount(), [&] {
            int bodies = 0;
            for (const rt::Instance* in : game.world().instances()) bodies += in->body >= 0;
            return bodies;
        }()) << "no body outlives its star";
    }
}

TEST(Football, ADashWithTheKeyHeldCrossesHalfThePitchInAboutASecond) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 2);
    game.step(kKickOff);
    auto* cat = game.world().first<game::objFootball1>();
    // Spin until it faces right, towards the far goal.
    while (std::abs(std::remainder(physics(game).rotation(cat->body) - 270, 360)) > 4) game.step();
    const double x0 = cat->x;
    key(game, rt::Key::U, true);
    game.step(30);
    EXPECT_GT(cat->x - x0, 350);
    EXPECT_LT(cat->x - x0, 750);
    key(game, rt::Key::U, false);
    game.step();
    EXPECT_EQ(physics(game).velocity(cat->body).x, 0) << "letting go stops it dead";
}

TEST(Football, ATeamsRunSoundStopsForBothAndStartsAgainForTheOneStillRunning) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 4);
    game.step(kKickOff + 5);
    key(game, rt::Key::U, true);
    key(game, rt::Key::O, true);
    game.step(5);
    EXPECT_TRUE(game.world().sound().isPlaying("sfxRun2"));
    EXPECT_FALSE(game.world().sound().isPlaying("sfxRun1"));
    key(game, rt::Key::U, false);
    const std::size_t before = game.traceOf("sound").size();
    game.step(2);
    const auto sounds = game.traceOf("sound");
    std::vector<std::string> after;
    for (std::size_t i = before; i < sounds.size(); ++i)
        if (sounds[i].value("sound", "") == "sfxRun2")
            after.push_back(sounds[i]["action"].get<std::string>());
    EXPECT_EQ(after, (std::vector<std::string>{"stop", "play"}));
    EXPECT_TRUE(game.world().sound().isPlaying("sfxRun2"));
}

TEST(Football, FourPlayersMashingTheirKeysScoreGoals) {
    int goals = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        TempDir dir;
        Game game(dir.str(), seed);
        startParty(game, game::rmFootball, 4);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> chance(0, 1);
        bool held[4] = {};
        for (long f = 0; f < kKickOff + 3560; ++f) {
            for (int k = 0; k < 4; ++k)
                if (chance(rng) < 0.06) {
                    held[k] = !held[k];
                    key(game, static_cast<rt::Key>(k), held[k]);
                }
            game.step();
        }
        const auto banners = createdFrames(game, "objGoalScored");
        EXPECT_EQ(game.g().p1score + game.g().p2score, static_cast<double>(banners.size()))
            << "the readouts agree with the goals, seed " << seed;
        goals += static_cast<int>(banners.size());
    }
    EXPECT_GT(goals, 0);
}

} // namespace
