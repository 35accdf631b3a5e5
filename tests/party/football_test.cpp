// Cat football: the clock frame by frame and the whistle, goals and the goal
// pause, the kick-off reset, the run sounds of a team, the result of a win and
// of a draw, the feel of a dash, the walled-off corners and the nudge off
// the edges, the hit sound, the aiming mark, and whole matches of players
// mashing their keys or chasing the ball.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "party/football.h"
#include "party/football_bots.h"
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
    const double spotX = 416, spotY = 464; // cat 1's kick-off spot with four players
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
    EXPECT_EQ(ball->x, 512) << "the ball's spot: where the room places it, the centre";
    EXPECT_EQ(ball->y, 384);
    EXPECT_EQ(physics(game).velocity(ball->body).x, 0);
    auto* cat2 = game.world().first<game::objFootball2>();
    EXPECT_EQ(cat2->x, 608) << "a cat whose key is up spins on its spot";
    EXPECT_EQ(cat2->y, 304);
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
    game.step(80);
    EXPECT_FALSE(ball->x == 512 && ball->y == 384) << "no kick-off reset after the whistle";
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

struct KickOffCase {
    int players;
    std::vector<std::pair<double, double>> spots; // cats 1 to 4, as many as play
};

// Every cat, run off and let go somewhere else, and the ball are back on their
// kick-off spots 60 frames after a goal, at rest.
TEST(Football, TheKickOffResetPutsEveryCatAndTheBallBackOnItsSpot) {
    const KickOffCase cases[] = {
        {4, {{416, 464}, {608, 304}, {416, 304}, {608, 464}}},
        {2, {{416, 384}, {608, 384}}},
    };
    const rt::Key keys[] = {rt::Key::U, rt::Key::I, rt::Key::O, rt::Key::P};
    for (const KickOffCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmFootball, c.players);
        game.step(kKickOff + 9);
        for (int k = 0; k < c.players; ++k) key(game, keys[k], true);
        game.step(12);
        for (int k = 0; k < c.players; ++k) key(game, keys[k], false);
        game.step();
        rt::World& w = game.world();
        const std::vector<rt::Instance*> cats{
            w.first<game::objFootball1>(), w.first<game::objFootball2>(),
            w.first<game::objFootball3>(), w.first<game::objFootball4>()};
        for (int k = 0; k < c.players; ++k) {
            ASSERT_NE(cats[k], nullptr);
            ASSERT_GT(std::hypot(cats[k]->x - c.spots[k].first, cats[k]->y - c.spots[k].second), 40)
                << "cat " << k + 1 << " has run off its spot";
        }
        shootAt(game, false);
        long scored = -1;
        for (int f = 0; f < 30 && scored < 0; ++f) {
            game.step();
            if (game.g().p2score == 1) scored = w.frame();
        }
        ASSERT_GT(scored, 0);
        while (w.frame() < scored + 60) game.step();
        for (int k = 0; k < c.players; ++k) {
            EXPECT_NEAR(cats[k]->x, c.spots[k].first, 0.01) << "cat " << k + 1;
            EXPECT_NEAR(cats[k]->y, c.spots[k].second, 0.01) << "cat " << k + 1;
            const rt::Vec2 v = physics(game).velocity(cats[k]->body);
            EXPECT_EQ(std::hypot(v.x, v.y), 0) << "cat " << k + 1;
        }
        auto* ball = w.first<game::objFootballPixel>();
        EXPECT_NEAR(ball->x, 512, 0.01);
        EXPECT_NEAR(ball->y, 384, 0.01);
    }
}

bool touchingAnEdge(Game& game, const rt::Instance& who) {
    const int edge = rt::kindOf<game::objFootballWall>();
    for (const rt::Touch& t : physics(game).touching())
        if ((t.a == &who && t.kindB == edge) || (t.b == &who && t.kindA == edge)) return true;
    return false;
}

struct RestingBall {
    const char* where;
    double x, y;   // the ball laid at rest there, against the edge
    int scoresFor; // -1: nobody, it only rolls back; 1 red, 2 blue
};

// A ball come to rest against an edge, or in a nook where a corner wall meets
// an edge, is nudged back into play within 3 seconds: off every edge, at
// least a cat's width (60 px) from where it lay. In the nooks beside the goal
// mouths it rolls into the goal.
TEST(Football, ABallAtRestAgainstAnEdgeOrInANookRollsBackIntoPlay) {
    const RestingBall cases[] = {
        {"top edge", 512, 20.1, -1},
        {"bottom edge", 512, 747.9, -1},
        {"top-left nook on the top edge", 410.8, 20.1, -1},
        {"top-right nook on the top edge", 613.2, 20.1, -1},
        {"bottom-left nook on the bottom edge", 410.8, 747.9, -1},
        {"bottom-right nook on the bottom edge", 613.2, 747.9, -1},
        {"top-left corner wall", 336.7, 131.2, -1},
        {"top-right corner wall", 687.3, 131.2, -1},
        {"bottom-left corner wall", 336.7, 636.8, -1},
        {"bottom-right corner wall", 687.3, 636.8, -1},
        {"top-left nook by the goal", 20.1, 297.0, 2},
        {"bottom-left nook by the goal", 20.1, 471.0, 2},
        {"top-right nook by the goal", 1003.9, 297.0, 1},
        {"bottom-right nook by the goal", 1003.9, 471.0, 1},
    };
    for (const RestingBall& c : cases) {
        SCOPED_TRACE(c.where);
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmFootball, 2);
        game.step(kKickOff + 10);
        auto* ball = game.world().first<game::objFootballPixel>();
        physics(game).setPosition(ball->body, {c.x, c.y});
        physics(game).setVelocity(ball->body, {0, 0});
        game.step();
        ASSERT_TRUE(touchingAnEdge(game, *ball)) << "laid against the edge";
        bool inPlay = false;
        for (int f = 0; f < 90 && !inPlay; ++f) {
            game.step();
            inPlay =
                game.g().p1score + game.g().p2score > 0 ||
                (!touchingAnEdge(game, *ball) && std::hypot(ball->x - c.x, ball->y - c.y) >= 60);
        }
        EXPECT_TRUE(inPlay) << "the ball lies at " << ball->x << ", " << ball->y;
        EXPECT_EQ(game.g().p1score, c.scoresFor == 1 ? 1 : 0);
        EXPECT_EQ(game.g().p2score, c.scoresFor == 2 ? 1 : 0);
    }
}

// Neither a ball flung into a corner nor a cat running there ends up under
// the player's finger: the key squares are walled off.
TEST(Football, NoBallOrCatGetsUnderACornerKey) {
    struct Corner {
        const char* name;
        double x, y; // the canvas corner
    };
    const Corner corners[] = {{"bottom-left", 0, 768},
                              {"top-right", 1024, 0},
                              {"top-left", 0, 0},
                              {"bottom-right", 1024, 768}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmFootball, 2);
        game.step(kKickOff + 10);
        auto* ball = game.world().first<game::objFootballPixel>();
        auto* cat = game.world().first<game::objFootball1>();
        // The ball hard at the corner from the centre; the cat, from beside it,
        // turned to face the corner and running at it.
        const double dx = c.x - 512, dy = c.y - 384, d = std::hypot(dx, dy);
        physics(game).setVelocity(ball->body, {40 * dx / d, 40 * dy / d});
        physics(game).setPosition(cat->body, {512 + 0.3 * dx, 384 + 0.3 * dy});
        // Facing is the body's +y axis; clockwise degrees on screen.
        physics(game).setRotation(cat->body, std::atan2(-dx, dy) * 180 / std::numbers::pi);
        key(game, rt::Key::U, true);
        for (int f = 0; f < 120; ++f) {
            game.step();
            ASSERT_FALSE(underACornerKey(ball->x, ball->y)) << "ball, frame " << f;
            ASSERT_FALSE(underACornerKey(cat->x, cat->y)) << "cat, frame " << f;
        }
    }
}

// A cat that runs into the edge bumps once; held against it for 10 seconds
// it stays quiet; brought back and run in again it bumps again.
TEST(Football, TheHitSoundAnswersABumpNotACatRestingAgainstTheEdge) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 2);
    game.step(kKickOff);
    auto* cat = game.world().first<game::objFootball1>();
    auto hits = [&] {
        int n = 0;
        for (const auto& e : game.traceOf("sound"))
            n += e.value("action", "") == "play" && e.value("sound", "") == "sfxHitFootball";
        return n;
    };
    auto runDownTheScreen = [&] {
        physics(game).setPosition(cat->body, {416, 384});
        physics(game).setRotation(cat->body, 0);
        key(game, rt::Key::U, true);
        game.step(2 * 30);
        ASSERT_TRUE(touchingAnEdge(game, *cat)) << "at the bottom edge, pushing";
    };
    runDownTheScreen();
    EXPECT_EQ(hits(), 1);
    game.step(10 * 30);
    EXPECT_TRUE(touchingAnEdge(game, *cat));
    EXPECT_EQ(hits(), 1) << "10 seconds against the edge, one hit";
    key(game, rt::Key::U, false);
    game.step();
    runDownTheScreen();
    EXPECT_EQ(hits(), 2) << "a new bump";
}

// A press is a burst: the cat leaps off at well over twice the speed its
// running settles at, with its dust where it started.
TEST(Football, APressLeapsFarFasterThanTheCatRuns) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 2);
    game.step(kKickOff);
    auto* cat = game.world().first<game::objFootball2>();
    // Facing up the screen, along the pitch's short way from the middle.
    physics(game).setPosition(cat->body, {608, 600});
    physics(game).setRotation(cat->body, 180);
    key(game, rt::Key::I, true);
    game.step();
    EXPECT_EQ(createdFrames(game, "objDirt"), (std::vector<long>{game.world().frame()}));
    const double leap =
        std::hypot(physics(game).velocity(cat->body).x, physics(game).velocity(cat->body).y);
    game.step(29);
    const double run =
        std::hypot(physics(game).velocity(cat->body).x, physics(game).velocity(cat->body).y);
    EXPECT_GT(leap, 2.2 * run) << "leap " << leap << " m/s, run " << run << " m/s";
    EXPECT_GT(run, 8) << "and running is still brisk";
}

// Sprites one drawing of the room shows, by name.
class SpriteCanvas final : public rt::Canvas {
  public:
    void begin(rt::Color) override { drawn.clear(); }
    void sprite(const rt::SpriteDraw& d) override { drawn.push_back(d); }
    void text(const rt::TextDraw&) override {}
    void rect(const rt::Rect&, rt::Color, double, bool) override {}
    void end() override {}
    bool real() const override { return true; }
    std::vector<rt::SpriteDraw> drawn;
};

// While its key is up, a cat shows where it faces with a mark ahead of it in
// its team's colour, red for players 1 and 3, blue for 2 and 4; a running cat
// shows none.
TEST(Football, ASpinningCatShowsWhereItFacesInItsTeamsColour) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 4);
    game.step(kKickOff + 10);
    struct Mark {
        rt::Instance* cat;
        const char* sprite;
        rt::Key key;
    };
    rt::World& w = game.world();
    const Mark marks[] = {{w.first<game::objFootball1>(), "sprAimRed", rt::Key::U},
                          {w.first<game::objFootball2>(), "sprAimBlue", rt::Key::I},
                          {w.first<game::objFootball3>(), "sprAimRed", rt::Key::O},
                          {w.first<game::objFootball4>(), "sprAimBlue", rt::Key::P}};
    auto draw = [&] {
        SpriteCanvas c;
        w.draw(c);
        return c.drawn;
    };
    const auto drawn = draw();
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.cat->kindName());
        const rt::Vec2 f = physics(game).facing(m.cat->body);
        int near = 0;
        for (const rt::SpriteDraw& d : drawn) {
            if (d.sprite->name != m.sprite) continue;
            const double dx = d.x - m.cat->x, dy = d.y - m.cat->y, dist = std::hypot(dx, dy);
            if (dist > 100) continue;
            ++near;
            EXPECT_GT(dist, 48) << "beyond the cat's own picture";
            EXPECT_GT((dx * f.x + dy * f.y) / dist, 0.99) << "straight ahead of it";
            EXPECT_NEAR(d.angle, m.cat->angle, 0.01) << "turned as the cat is";
        }
        EXPECT_EQ(near, 1);
    }
    for (const Mark& m : marks) key(game, m.key, true);
    game.step();
    for (const rt::SpriteDraw& d : draw())
        EXPECT_TRUE(d.sprite->name != "sprAimRed" && d.sprite->name != "sprAimBlue")
            << "running cats show no mark";
}

// Simple players who turn their cat towards the ball and run at it: the ball
// never hides under a corner key, and they score.
TEST(Football, BallChasersScoreAndTheBallStaysOutOfTheCorners) {
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        TempDir dir;
        Game game(dir.str(), seed);
        const MatchFigures m = playMatch(game, 4, Players::ChaseTheBall, seed);
        EXPECT_GT(m.goals, 0);
        EXPECT_LT(m.share(), 0.02) << m.underKey << " of " << m.frames << " frames";
    }
}

// The whole measurement: twenty matches of four players mashing their keys
// and ten of four players chasing the ball (a few seconds); its figures are
// printed. Run alone with pawplay_tests --gtest_filter='FootballMatches.*'.
TEST(FootballMatches, TwentyMashedAndTenChasedMatches) {
    for (const Players who : {Players::MashTheKeys, Players::ChaseTheBall}) {
        const int matches = who == Players::MashTheKeys ? 20 : 10;
        long frames = 0, under = 0;
        int fewest = 1 << 30, goals = 0;
        for (int i = 0; i < matches; ++i) {
            TempDir dir;
            Game game(dir.str(), 100 + i);
            const MatchFigures m = playMatch(game, 4, who, 100 + i);
            frames += m.frames;
            under += m.underKey;
            goals += m.goals;
            fewest = std::min(fewest, m.goals);
        }
        std::printf("%s: %d matches, %d goals (fewest in a match %d), ball under a key in %ld of "
                    "%ld frames (%.2f %%)\n",
                    who == Players::MashTheKeys ? "mashing" : "chasing", matches, goals, fewest,
                    under, frames, 100.0 * double(under) / double(frames));
        if (who == Players::ChaseTheBall) {
            EXPECT_GT(fewest, 0);
        }
        EXPECT_LT(double(under) / double(frames), 0.02);
    }
}

} // namespace
