// The boss level: the slide-in and the fire cycle, the two rockets, rockets
// sent back only once out of the launcher and their strikes, the blink,
// arrivals at the house, the defeat's chain of explosions frame by frame, a
// tie of both outcomes, the boss tune after a loss, the view's shake, and the
// balloons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "defence/boss.h"
#include "defence/defence_support.h"
#include "defence/outcomes.h"
#include "runtime/path.h"

namespace {

using namespace testing_support;

const game::objSpawnerLvl5* fight(Game& game) {
    return game.world().first<game::objSpawnerLvl5>();
}

int rockets(Game& game) {
    return game.world().count<game::objRocket>() + game.world().count<game::objRocket1>();
}

// Sends the next rocket back: a finger rides on it from its launch until it
// has left the launcher and is caught; returns the frame of the catch.
long sendBackNext(Game& game) {
    while (!rocketOnPath(game)) game.step();
    const rt::Instance* r = rocketOnPath(game);
    game.down(0, r->x, r->y);
    while (rocketOnPath(game) == r) {
        game.move(0, r->x, r->y);
        game.step();
    }
    game.up(0);
    return game.world().frame();
}

// Where both rockets leave the robot cat: the first point of their paths.
rt::PathPoint launcher() {
    return rt::paths().get("pGame4Rocket").start();
}

// The kind of a rocket, as the trace names it.
std::string kindOf(const rt::Instance* r) {
    return dynamic_cast<const game::objRocket*>(r) ? "objRocket" : "objRocket1";
}

void waitUntilNoRocket(Game& game) {
    while (rockets(game) > 0) game.step();
}

TEST(Boss, TheFigureSlidesInAndARocketComesEvery130Frames) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame4lvl5);
    const auto* cat = game.world().first<game::objRobotCat>();
    const auto* ear = game.world().first<game::objRobotEar>();
    const auto* eyes = game.world().first<game::objRocketEyes>();
    EXPECT_EQ(cat->x, cat->xstart - 200);
    EXPECT_EQ(eyes->alpha, 0);
    game.step(100);
    EXPECT_EQ(cat->x, cat->xstart) << "200 pixels in 100 frames";
    EXPECT_EQ(ear->x, ear->xstart);
    EXPECT_EQ(eyes->x, eyes->xstart);
    // The eyes glow for six frames from the charge's next frame.
    game.step(20);
    EXPECT_EQ(eyes->alpha, 0) << "frame 120";
    game.step();
    EXPECT_EQ(eyes->alpha, 1) << "frame 121";
    game.step(5);
    EXPECT_EQ(eyes->alpha, 1) << "frame 126";
    game.step();
    EXPECT_EQ(eyes->alpha, 0) << "frame 127";
    game.step(3);
    // The shot throws the cat and its ear 20 pixels back, and the slide of
    // the same frame brings them 2 nearer again.
    EXPECT_EQ(cat->x, cat->xstart - 18) << "the recoil of the first shot, frame 130";
    EXPECT_EQ(ear->x, ear->xstart - 18);
    EXPECT_EQ(eyes->x, eyes->xstart) << "the eyes stay";
    game.step(8);
    EXPECT_EQ(cat->x, cat->xstart - 2);
    game.step();
    EXPECT_EQ(cat->x, cat->xstart) << "back in place in the recoil's tenth frame";

    // Unhindered rockets: every 130 frames, each taking 10 from the house.
    while (game.room() == game::rmGame4lvl5 && game.world().frame() < 2000) game.step();
    std::vector<long> shots = createdFrames(game, "objRocket"),
                      fast = createdFrames(game, "objRocket1");
    shots.insert(shots.end(), fast.begin(), fast.end());
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 10u);
    for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots[i], 130 * long(i + 1));
    EXPECT_EQ(game.room(), game::rmGame4Select) << "ten arrivals lose the level";
}

TEST(Boss, ATappedRocketStandsStillInTheTapFrameAndStrikesFromTheNext) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame4lvl5);
    // Well out of the launcher, so that the way back takes a few frames.
    while (!rocketOnPath(game)) game.step();
    game.step(15);
    rt::Instance* r = rocketOnPath(game);
    ASSERT_NE(r, nullptr);
    const double x0 = r->x, y0 = r->y;
    game.down(0, x0, y0);
    game.step();
    game.up(0);
    EXPECT_EQ(r->x, x0);
    EXPECT_EQ(r->y, y0);
    game.step();
    ASSERT_EQ(rockets(game), 1) << "still on its way back";
    EXPECT_NE(r->x, x0) << "flies back from the next frame";
    const auto* cat = game.world().first<game::objRobotCat>();
    for (int f = 0; f < 60 && fight(game)->hp == 100; ++f) game.step();
    EXPECT_EQ(fight(game)->hp, 90);
    EXPECT_EQ(rockets(game), 0);
    EXPECT_EQ(cat->sprite->name, "sprRobotCat") << "blinks from the next frame";
    game.step();
    EXPECT_EQ(cat->sprite->name, "sprCatBlink");
    game.step(29);
    EXPECT_EQ(cat->sprite->name, "sprCatBlink");
    game.step();
    EXPECT_EQ(cat->sprite->name, "sprRobotCat");
}

TEST(Boss, NineAndNineLeaveTenEachAndTheTenthStrikeEndsInFortyEightFrames) {
    TempDir dir;
    Game game(dir.str(), 4, true);
    game.startIn(game::rmGame4lvl5);
    for (int i = 0; i < 9; ++i) {
        sendBackNext(game);
        waitUntilNoRocket(game);
        while (!rocketOnPath(game)) game.step();
        waitUntilNoRocket(game); // this one reaches the house
    }
    EXPECT_EQ(fight(game)->hp, 10);
    EXPECT_EQ(fight(game)->baseHP, 10);
    EXPECT_EQ(game.room(), game::rmGame4lvl5);

    sendBackNext(game);
    while (fight(game)->hp > 0) game.step();
    const long strike = game.world().frame();
    EXPECT_EQ(fight(game)->hp, 0);
    bool zeroShown = false;
    for (const auto& e : game.traceOf("text"))
        zeroShown |= e["frame"] == strike && e["text"] == "Robot Cat : 0%";
    EXPECT_TRUE(zeroShown) << "the HUD shows 0 in the frame of the strike";

    game.step();
    EXPECT_FALSE(game.world().exists<game::objSpawnerLvl5>());
    const auto writes = game.traceOf("ini");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back()["key"], "lvl5");
    EXPECT_EQ(writes.back()["frame"], strike + 1);
    EXPECT_EQ(unlockKey(dir.str(), "lvl5"), 1);

    while (!game.world().exists<game::objGameComplete>() && game.world().frame() < strike + 100)
        game.step();
    std::vector<long> blasts;
    for (long f : createdFrames(game, "objSmoke1"))
        if (f > strike) blasts.push_back(f);
    std::vector<long> want;
    for (int i = 0; i < 9; ++i) want.push_back(strike + 1 + 3 + 5 * i);
    EXPECT_EQ(blasts, want) << "nine explosions 5 frames apart, the first 3 frames later";
    EXPECT_EQ(createdFrames(game, "objGameComplete"), std::vector<long>{strike + 1 + 48});
    EXPECT_FALSE(game.world().exists<game::objRobotCat>());
    EXPECT_FALSE(game.world().exists<game::objRobotEar>());
    EXPECT_FALSE(game.world().exists<game::objRocketEyes>());
    EXPECT_FALSE(game.world().sound().isPlaying("sfxCopyCat")) << "the panel ends the boss tune";

    // The view rests; balloons rise from the bottom edge, one every 10 frames.
    const long opened = game.world().frame();
    game.step(200);
    EXPECT_EQ(game.world().viewX, 0);
    EXPECT_EQ(game.world().viewY, 0);
    std::vector<long> balloons;
    for (const auto& e : game.traceOf("create")) {
        if (e["kind"] != "objBalloon") continue;
        balloons.push_back(e["frame"].get<long>());
        EXPECT_EQ(e["y"], 768);
        EXPECT_GE(e["x"].get<double>(), 100);
        EXPECT_LE(e["x"].get<double>(), 924);
    }
    ASSERT_EQ(balloons.size(), 20u);
    for (std::size_t i = 0; i < balloons.size(); ++i)
        EXPECT_EQ(balloons[i], opened + 10 * long(i + 1));
    EXPECT_LE(game.world().count<game::objBalloon>(), 8) << "balloons leave at the top";
    EXPECT_TRUE(game.world().exists<game::objHome>());
    EXPECT_TRUE(game.world().exists<game::objFacebook>());
    EXPECT_FALSE(game.world().exists<game::objNext>());
}

TEST(Boss, ATieOfTheTenthArrivalAndTheTenthStrikeRunsBothAndLeaves) {
    TempDir dir;
    Game game(dir.str(), 4);
    game.startIn(game::rmGame4lvl5);
    auto* controller = game.world().first<game::objSpawnerLvl5>();
    controller->hp = 10;
    controller->baseHP = 10;
    // Wait until a rocket on its path stands at its end: it arrives in the
    // next frame's every-frame event.
    rt::Instance* r = nullptr;
    while (!r || r->pathPosition < 1) {
        game.step();
        r = rocketOnPath(game);
    }
    // A returned rocket beside the robot cat strikes in that same frame.
    strikeNow(game);
    const long decided = game.world().frame();
    EXPECT_LE(controller->hp, 0);
    EXPECT_LE(controller->baseHP, 0);
    game.step();
    EXPECT_EQ(unlockKey(dir.str(), "lvl5"), 1);
    EXPECT_EQ(createdFrames(game, "objEnding").size(), 1u);
    for (int f = 0; f < 10 && game.room() == game::rmGame4lvl5; ++f) game.step();
    EXPECT_EQ(game.room(), game::rmGame4Select);
    EXPECT_EQ(game.world().frame(), decided + 1 + 5);
    EXPECT_TRUE(createdFrames(game, "objGameComplete").empty());
    EXPECT_FALSE(game.world().sound().isPlaying("sfxCopyCat")) << "the level select ends it";
}

TEST(Boss, TheRobotCatFiresBothRocketsWithEqualChanceEachOnItsOwnPath) {
    TempDir dir;
    Game game(dir.str(), 11);
    game.startIn(game::rmGame4lvl5);
    // A house that stands a hundred rockets.
    game.world().first<game::objSpawnerLvl5>()->baseHP = 1000;
    struct Kind {
        const char* path;
        double speed;
    };
    const std::map<std::string, Kind> kinds = {{"objRocket", {"pGame4Rocket", 15}},
                                               {"objRocket1", {"pGame4Rocket1", 25}}};
    // One rocket flies at a time: each lands before the next shot.
    std::map<std::string, int> fired;
    bool flying = false;
    while (fired["objRocket"] + fired["objRocket1"] < 100) {
        game.step();
        const rt::Instance* r = rocketOnPath(game);
        const bool launched = r && !flying;
        flying = r != nullptr;
        if (!launched) continue;
        const std::string kind = kindOf(r);
        ++fired[kind];
        ASSERT_NE(r->path(), nullptr);
        EXPECT_EQ(r->path()->name(), kinds.at(kind).path) << kind;
        EXPECT_EQ(r->pathSpeed, kinds.at(kind).speed) << kind;
    }
    EXPECT_GE(fired["objRocket"], 35);
    EXPECT_GE(fired["objRocket1"], 35);
}

// From its launch frame on, a finger rides on each rocket of the fight.
// Over the launcher it catches nothing; the slow rocket is caught in the 8th
// frame after its launch, the fast one in the 6th, and each then has to fly
// back: the strike comes in the next frame, never in the frame of the catch.
TEST(Boss, ARocketCanBeSentBackOnlyOnceItHasLeftTheLauncher) {
    const std::map<std::string, long> firstInReach = {{"objRocket", 8}, {"objRocket1", 6}};
    TempDir dir;
    Game game(dir.str(), 4);
    game.startIn(game::rmGame4lvl5);
    const rt::PathPoint start = launcher();
    game.down(0, start.x, start.y);
    std::map<std::string, int> seen;
    while (seen["objRocket"] < 2 || seen["objRocket1"] < 2) {
        ASSERT_LT(game.world().frame(), 2000);
        game.step();
        const rt::Instance* r = rocketOnPath(game);
        if (!r) continue;
        const long launched = game.world().frame();
        const std::string kind = kindOf(r);
        ++seen[kind];
        const double hp = fight(game)->hp;
        while (rocketOnPath(game) == r) {
            game.move(0, r->x, r->y);
            game.step();
        }
        const long caught = game.world().frame();
        EXPECT_EQ(caught - launched, firstInReach.at(kind)) << kind;
        EXPECT_EQ(fight(game)->hp, hp) << kind << ": no strike in the frame of the catch";
        game.step();
        EXPECT_EQ(fight(game)->hp, hp - 10) << kind << ": the strike, a frame later";
        game.move(0, start.x, start.y);
    }
}

TEST(Boss, AFingerRestingOnTheLauncherLosesTheFight) {
    // Where the finger rests, from the launch point.
    struct Case {
        const char* name;
        double dx, dy;
    };
    const Case cases[] = {
        {"on the launch point", 0, 0},
        {"on the cannon's mouth", -20, 0},
        {"on the barrel", -25, 35},
        {"on the rocket's nose as it starts", 30, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Game game(dir.str(), 4);
        game.startIn(game::rmGame4lvl5);
        const rt::PathPoint start = launcher();
        game.down(0, start.x + c.dx, start.y + c.dy);
        while (game.room() == game::rmGame4lvl5 && game.world().frame() < 2000) {
            game.step();
            if (const auto* f = fight(game)) {
                ASSERT_EQ(f->hp, 100) << "frame " << game.world().frame();
            }
        }
        EXPECT_EQ(game.room(), game::rmGame4Select) << "ten arrivals lose the fight";
        EXPECT_EQ(createdFrames(game, "objEnding").size(), 1u);
        EXPECT_EQ(createdFrames(game, "objRocket").size() +
                      createdFrames(game, "objRocket1").size(),
                  10u);
        EXPECT_EQ(unlockKey(dir.str(), "lvl5"), 0);
    }
}

TEST(Boss, APlayerWhoTapsEachRocketEightFramesAfterItComesIntoReachWins) {
    // A rocket comes into reach 8 frames after its launch (the slow one) or
    // 6 (the fast one); the player's finger comes down 8 frames after that.
    const std::map<std::string, long> inReach = {{"objRocket", 8}, {"objRocket1", 6}};
    for (const std::uint64_t seed : {4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        TempDir dir;
        Game game(dir.str(), seed);
        game.startIn(game::rmGame4lvl5);
        int sentBack = 0;
        while (!game.world().exists<game::objGameComplete>() && game.room() == game::rmGame4lvl5 &&
               game.world().frame() < 3000) {
            game.step();
            const rt::Instance* r = rocketOnPath(game);
            if (!r) continue;
            const long tapAt = game.world().frame() + inReach.at(kindOf(r)) + 8;
            while (game.world().frame() < tapAt - 1) game.step();
            ASSERT_EQ(rocketOnPath(game), r) << "still on its way";
            game.down(0, r->x, r->y);
            game.step();
            game.up(0);
            EXPECT_EQ(rocketOnPath(game), nullptr) << "sent back by the tap";
            sentBack += rocketOnPath(game) == nullptr;
            if (const auto* f = fight(game)) {
                EXPECT_EQ(f->baseHP, 100);
            }
        }
        EXPECT_TRUE(game.world().exists<game::objGameComplete>()) << "the fight is won";
        EXPECT_EQ(sentBack, 10);
        EXPECT_EQ(unlockKey(dir.str(), "lvl5"), 1);
    }
}

TEST(Boss, AStrikeWithinTheBlinkStartsTheThirtyFramesAnew) {
    // Frames after the first strike at which the second one comes.
    for (const long gap : {10L, 29L, 45L}) {
        SCOPED_TRACE(gap);
        TempDir dir;
        Game game(dir.str(), 4);
        game.startIn(game::rmGame4lvl5);
        game.step(20);
        const auto* cat = game.world().first<game::objRobotCat>();
        strikeNow(game);
        const long first = game.world().frame();
        ASSERT_EQ(fight(game)->hp, 90);
        game.step(gap - 1);
        strikeNow(game);
        const long second = game.world().frame();
        ASSERT_EQ(second, first + gap);
        ASSERT_EQ(fight(game)->hp, 80);
        // The blink shows from the frame after each strike for 30 frames.
        auto blinking = [&](long f) {
            return (f > first && f <= first + 30) || (f > second && f <= second + 30);
        };
        for (long f = second + 1; f <= second + 35; ++f) {
            game.step();
            EXPECT_EQ(cat->sprite->name, blinking(f) ? "sprCatBlink" : "sprRobotCat")
                << "frame " << f - first << " after the first strike";
        }
    }
}

TEST(Boss, TheBossTuneStopsWhenTheLevelSelectStartsAfterALoss) {
    TempDir dir;
    Game game(dir.str(), 4);
    game.startIn(game::rmGame4lvl5);
    game.step(10);
    ASSERT_TRUE(game.world().sound().isPlaying("sfxCopyCat"));
    game.world().first<game::objSpawnerLvl5>()->baseHP = 0;
    while (game.room() == game::rmGame4lvl5) {
        ASSERT_TRUE(game.world().sound().isPlaying("sfxCopyCat")) << "the loss stops no tune";
        game.step();
    }
    ASSERT_EQ(game.room(), game::rmGame4Select);
    const long entered = game.world().frame();
    EXPECT_FALSE(game.world().sound().isPlaying("sfxCopyCat"));
    EXPECT_TRUE(game.world().sound().isPlaying("sfxLose")) << "the lose sound plays out";
    bool stopped = false;
    for (const auto& e : game.traceOf("sound"))
        stopped |= e["frame"] == entered && e["action"] == "stop" && e["sound"] == "sfxCopyCat";
    EXPECT_TRUE(stopped) << "stopped as the level select starts";
    game.step(60);
    EXPECT_FALSE(game.world().sound().isPlaying("sfxCopyCat"));
}

TEST(Boss, TheViewShakesWhileAnExplosionSoundsAndRestsOtherwise) {
    TempDir dir;
    Game game(dir.str(), 4);
    game.startIn(game::rmGame4lvl5);
    game.step(10);
    EXPECT_EQ(game.world().viewX, 0);
    game.world().sound().play("sfxExplosion");
    bool moved = false;
    for (int f = 0; f < 10; ++f) {
        game.step();
        EXPECT_LE(std::abs(game.world().viewX), 2);
        EXPECT_LE(std::abs(game.world().viewY), 2);
        moved |= game.world().viewX != 0;
    }
    EXPECT_TRUE(moved);
    game.world().sound().stop("sfxExplosion");
    game.step();
    EXPECT_EQ(game.world().viewX, 0);
    EXPECT_EQ(game.world().viewY, 0);
}

} // namespace
