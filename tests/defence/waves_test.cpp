// The wave levels: releases frame by frame, arrivals and the house's fall,
// catches, the kinds of each wave, winning and unlocking, the loss screen,
// and the timed level 4.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "defence/defence_support.h"
#include "defence/outcomes.h"
#include "defence/waves.h"
#include "shell/cat_victory.h"

namespace {

using namespace testing_support;

// Each level's waves as the game's rules give them.
enum class LaterKind { Normal, Hard, Either };
// One row for each wave level, indexed by the level number less one. Wave 1 has a fixed size and
// its own cooldown, while the later waves share a range of sizes, a cooldown and a rule for their
// kind. Both times are one less than the gap a test sees: a cooldown of 60 puts the first release
// 61 frames after the frame in which the wave began.
struct LevelRules {
    int waves;
    int firstSize;
    long firstCooldown; // frames before wave 1's first release, less one
    long coolTime;      // frames between releases, less one
    int laterMin, laterMax;
    long laterCooldown;
    LaterKind later;
    const char* unlocks;
};
const LevelRules kLevelRules[] = {
    {3, 1, 60, 40, 2, 2, 60, LaterKind::Normal, "lvl2"},
    {3, 2, 80, 60, 2, 3, 60, LaterKind::Normal, "lvl3"},
    {4, 2, 80, 60, 2, 3, 60, LaterKind::Either, "lvl4"},
    {5, 2, 100, 60, 2, 3, 80, LaterKind::Hard, "lvl5"},
};

// Plays level N + 1 to its win, clearing each mouse in the frame it appears, and predicts from the
// table when the next is due. On level 1 that gives releases in frames 61, 123, 164, 226 and 267,
// the last wave's end in 268 and the win in 269. A failed ASSERT returns from this helper alone,
// so the caller still goes on to its next level.
template <int N> void checkReleases(unsigned seed) {
    const LevelRules& row = kLevelRules[N];
    TempDir dir;
    Game game(dir.str(), seed);
    // The sum relies on the rooms of levels 1 to 4 having consecutive values in the order of the
    // table's rows.
    game.startIn(static_cast<game::RoomId>(game::rmGame4lvl1 + N));
    const auto* controller = game.world().first<game::WaveController<N>>();
    ASSERT_NE(controller, nullptr);

    // The start values cannot pass by accident: with no wave finished and no win, the last check
    // compares -1 with 0 and fails.
    long waveBegan = 0, lastRelease = -1, lastWaveEnded = -1;
    int wave = 1, inWave = 0, kindOfWave = -1;
    long completed = -1;
    // The cap ends a run that never wins; completed then stays -1 and the checks after the loop
    // fail.
    for (long f = 1; f <= 4000 && completed < 0; ++f) {
        game.step();
        // This has to come before the test for an empty road, because the win appears when no
        // mouse is left and that test skips the rest of the frame.
        if (game.world().exists<game::objLevelComplete>()) completed = f;
        const int normal = game.world().count<game::objMouseGame4>();
        const int hard = game.world().count<game::objMouseHard>();
        if (normal + hard == 0) continue;
        ASSERT_EQ(normal + hard, 1) << "one release a frame, frame " << f;
        // With exactly one mouse present, the count of hard ones doubles as the kind: 1 for hard,
        // 0 for normal.
        const int kind = hard;
        if (inWave == 0) {
            const long cooldown = wave == 1 ? row.firstCooldown : row.laterCooldown;
            ASSERT_EQ(f, waveBegan + cooldown + 1) << "first release of wave " << wave;
            kindOfWave = kind;
        } else {
            ASSERT_EQ(f, lastRelease + row.coolTime + 1) << "wave " << wave;
            ASSERT_EQ(kind, kindOfWave) << "one kind a wave";
        }
        // Wave 1 is left out because its kind may be drawn at random, and a row marked Either
        // passes both of these checks unexamined.
        if (wave > 1 && row.later == LaterKind::Hard) {
            EXPECT_EQ(kind, 1) << "later waves are hard";
        }
        if (wave > 1 && row.later == LaterKind::Normal) {
            EXPECT_EQ(kind, 0) << "later waves are normal";
        }
        ++inWave;
        lastRelease = f;
        // Clearing at once keeps the count at one a release; a mouse left on the road would be
        // counted again in the next frame and would also hold up the end of the wave.
        clearRoad(game);
        // Zero here means that the wave has no releases left, so inWave now holds its full size.
        if (controller->spawnNumber == 0) {
            const int lo = wave == 1 ? row.firstSize : row.laterMin;
            const int hi = wave == 1 ? row.firstSize : row.laterMax;
            EXPECT_GE(inWave, lo);
            EXPECT_LE(inWave, hi);
            // The wave ends in the first frame without an attacker.
            waveBegan = f + 1;
            lastWaveEnded = f + 1;
            ++wave;
            inWave = 0;
        }
    }
    // The counter starts at 1 and moves on after each finished wave, so it ends one past the
    // number played.
    EXPECT_EQ(wave - 1, row.waves);
    EXPECT_EQ(completed, lastWaveEnded + 1) << "won in the frame after the last wave ended";
    EXPECT_EQ(unlockKey(dir.str(), row.unlocks), 1);
}

// Several seeds are played because the sizes of later waves and some kinds are random, while the
// timing must hold whatever is drawn.
TEST(Waves, ReleasesComeCooldownPlusOneAfterAWaveBeginsAndCoolTimePlusOneApart) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        checkReleases<0>(seed);
        checkReleases<1>(seed);
        checkReleases<2>(seed);
        checkReleases<3>(seed);
    }
}

// Measures the share of hard first waves over 400 seeded starts a level. No frame is stepped,
// since the kind can be read as soon as the room has started. The seeds are fixed, which keeps the
// outcome repeatable.
TEST(Waves, OnlyTheFirstWaveOfLevelTwoCanBeHardAndThenWhole) {
    // Wave 1's kind is drawn when the controller starts: one chance in five
    // of hard mice on level 2, one in four on level 3, one in three on level 4.
    struct Case {
        game::RoomId room;
        double chance;
    };
    const Case cases[] = {{game::rmGame4lvl1, 0},
                          {game::rmGame4lvl2, 0.2},
                          {game::rmGame4lvl3, 0.25},
                          {game::rmGame4lvl4, 1.0 / 3}};
    for (const Case& c : cases) {
        int hard = 0;
        constexpr int kRuns = 400;
        for (int seed = 1; seed <= kRuns; ++seed) {
            TempDir dir;
            Game game(dir.str(), static_cast<unsigned>(seed));
            game.startIn(c.room);
            // The controllers have a class for each level, so every instance is tried against all
            // four; other instances match none and add nothing.
            for (const rt::Instance* in : game.world().instances()) {
                if (const auto* w = dynamic_cast<const game::objSpawnerGame*>(in))
                    hard += w->spawnType;
                if (const auto* w = dynamic_cast<const game::objSpawnerLvl2*>(in))
                    hard += w->spawnType;
                if (const auto* w = dynamic_cast<const game::objSpawnerLvl3*>(in))
                    hard += w->spawnType;
                if (const auto* w = dynamic_cast<const game::objSpawnerLvl4*>(in))
                    hard += w->spawnType;
            }
        }
        // The sum is a share only because spawnType is 1 for hard and 0 for normal. The margin is
        // about three standard deviations at the largest chance: for 1/3 over 400 runs one
        // deviation is about 0.024. Level 2 therefore passes with roughly 52 to 108 hard waves.
        EXPECT_NEAR(hard / double(kRuns), c.chance, 0.07) << c.room;
    }
}

// Lets every attacker reach the house; returns the frames in which the
// house's integrity changed, with the value it then showed.
struct Drop {
    // The world's own frame number, not the loop's count, so that it can be matched with frames in
    // the trace.
    long frame;
    double hp;
};
std::vector<Drop> letThemArrive(Game& game, long frames) {
    std::vector<Drop> drops;
    double hp = houseHP(game);
    for (long f = 1; f <= frames; ++f) {
        game.step();
        // Integrity is compared once a frame, so two arrivals in the same frame would give a
        // single drop with their joint effect.
        if (houseHP(game) != hp) {
            hp = houseHP(game);
            drops.push_back({game.world().frame(), hp});
        }
    }
    return drops;
}

TEST(Waves, TwoArrivalsAreSurvivedAndTheThirdLosesInTheNextFrame) {
    TempDir dir;
    Game game(dir.str(), 5, /*textTrace=*/true);
    game.startIn(game::rmGame4lvl1);
    const std::vector<Drop> drops = letThemArrive(game, 2000);
    // Mice still on the road after the loss may arrive too; the first three count.
    ASSERT_GE(drops.size(), 3u);
    // Each arrival costs 35 and the value is not held at zero: 100, 65, 30, then -5.
    EXPECT_EQ(drops[0].hp, 65);
    EXPECT_EQ(drops[1].hp, 30);
    EXPECT_EQ(drops[2].hp, -5);
    const long fell = drops[2].frame;
    bool shownInItsFrame = false;
    // The text trace was switched on for this: the fatal value has to be drawn in the very frame
    // in which the house falls, before the loss screen is created.
    for (const auto& e : game.traceOf("text"))
        if (e["frame"] == fell && e["text"] == "House integrity : -5%") shownInItsFrame = true;
    EXPECT_TRUE(shownInItsFrame);
    // Comparing the whole list also shows that later arrivals create no second loss screen.
    EXPECT_EQ(createdFrames(game, "objEnding"), std::vector<long>{fell + 1});
    EXPECT_EQ(game.traceOf("ad").size(), 1u) << "one ad break";
    int loseSounds = 0;
    for (const auto& e : game.traceOf("sound")) loseSounds += e.value("sound", "") == "sfxLose";
    EXPECT_EQ(loseSounds, 1);
    EXPECT_TRUE(createdFrames(game, "objLevelComplete").empty());
    EXPECT_EQ(unlockKey(dir.str(), "lvl2"), 0);
}

TEST(Waves, ALossLeavesForTheLevelSelectFiveFramesLaterWithTheLoseSoundPlayingOn) {
    TempDir dir;
    Game game(dir.str(), 5);
    game.startIn(game::rmGame4lvl1);
    while (!game.world().exists<game::objEnding>()) game.step();
    const long lost = game.world().frame();
    // Four frames stay in the level and the fifth changes the room, so both sides of the boundary
    // are checked.
    game.step(4);
    EXPECT_EQ(game.room(), game::rmGame4lvl1);
    game.step();
    EXPECT_EQ(game.room(), game::rmGame4Select);
    // The frame count runs on through the change of room instead of starting again.
    EXPECT_EQ(game.world().frame(), lost + 5);
    EXPECT_TRUE(game.world().sound().isPlaying("sfxLose"));
    game.step(60);
    EXPECT_EQ(game.room(), game::rmGame4Select);
}

// The third arrival is also the last mouse of the last wave, so the conditions for winning and
// losing are met together and the loss must take precedence.
TEST(Waves, AHouseThatFallsWithTheLastAttackerLosesAndUnlocksNothing) {
    TempDir dir;
    Game game(dir.str(), 5);
    game.startIn(game::rmGame4lvl1);
    const auto* controller = game.world().first<game::objSpawnerGame>();
    // Wave 1's mouse arrives, wave 2's two are caught, wave 3's two arrive.
    for (long f = 0; f < 3000 && !game.world().exists<game::objEnding>(); ++f) {
        // The controller is checked for existence first because the pointer was taken before the
        // loop and must not be read once its instance is gone. Here level counts the waves.
        if (game.world().exists<game::objSpawnerGame>() && controller->level == 2) clearRoad(game);
        game.step();
    }
    ASSERT_TRUE(game.world().exists<game::objEnding>());
    EXPECT_EQ(houseHP(game), -5);
    // A win would show within these frames, and three stay short of the five after which a loss
    // leaves the room.
    game.step(3);
    EXPECT_TRUE(createdFrames(game, "objLevelComplete").empty());
    EXPECT_EQ(unlockKey(dir.str(), "lvl2"), 0);
}

// A catch and an arrival fall in the same frame. The touch still gives its puff and squeak, one
// for each paw, but the house pays once and the mouse is gone.
TEST(Waves, AnAttackerTouchedAsItArrivesStillCostsThirtyFive) {
    struct Case {
        int paws;
        int puffs;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}}) {
        TempDir dir;
        Game game(dir.str(), 5);
        game.startIn(game::rmGame4lvl1);
        // Wait for the first mouse to stand at the road's end; it arrives in
        // the next frame's every-frame event, as the paws come down on it.
        const game::objMouseGame4* mouse = nullptr;
        // The pointer is null until the first release and is fetched anew after every step. A
        // pathPosition of 1 is the end of the road.
        while (!mouse || mouse->pathPosition < 1) {
            game.step();
            mouse = game.world().first<game::objMouseGame4>();
        }
        // The second paw lands 10 pixels to the right of the first, still on the same mouse.
        for (int p = 0; p < c.paws; ++p) game.down(p, mouse->x + 10 * p, mouse->y);
        game.step();
        EXPECT_EQ(houseHP(game), 65) << c.paws;
        EXPECT_EQ(game.world().count<game::objSmoke2>(), c.puffs);
        int squeaks = 0;
        for (const auto& e : game.traceOf("sound"))
            squeaks += e.value("sound", "") == "sfxMousehit";
        EXPECT_EQ(squeaks, c.puffs);
        EXPECT_EQ(attackers(game), 0);
    }
}

TEST(Waves, APawOnTheRoadWinsEachLevelAndNextLeadsOnAlreadyUnlocked) {
    struct Case {
        game::RoomId level;
        const char* unlocks;
        game::RoomId next;
        std::vector<int> buttons; // the level select's five frames afterwards
    };
    const Case cases[] = {
        {game::rmGame4lvl1, "lvl2", game::rmGame4lvl2, {0, 1, 5, 5, 6}},
        {game::rmGame4lvl2, "lvl3", game::rmGame4lvl3, {0, 1, 2, 5, 6}},
        {game::rmGame4lvl3, "lvl4", game::rmGame4lvl4, {0, 1, 2, 3, 6}},
        {game::rmGame4lvl4, "lvl5", game::rmGame4lvl5, {0, 1, 2, 3, 4}},
    };
    // One save folder serves all the cases, so unlocks pile up and their order matters. After the
    // first win the buttons show 0, 1, 5, 5, 6: an open one shows its own index, a locked one 5,
    // or 6 for the last.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(game::kRoomNames.at(static_cast<std::size_t>(c.level)));
        Game game(dir.str(), 9);
        game.startIn(c.level);
        // Paws resting on the road catch every mouse that runs under them.
        game.down(0, 320, 450);
        game.down(1, 620, 650);
        game.down(2, 160, 520);
        for (long f = 0; f < 6000 && !game.world().exists<game::objLevelComplete>(); ++f)
            game.step();
        ASSERT_TRUE(game.world().exists<game::objLevelComplete>());
        EXPECT_EQ(houseHP(game), 100);
        EXPECT_EQ(unlockKey(dir.str(), c.unlocks), 1);
        EXPECT_EQ(game.world().count<game::objCatVictory>(), 1);
        EXPECT_EQ(game.world().count<game::objBalloon>(), 0) << "no balloons for a level";
        // The resting paws are lifted and a frame is run before the tap, so that the tap is the
        // only touch.
        game.up(0);
        game.up(1);
        game.up(2);
        game.step();
        const auto* next = game.world().first<game::objNext>();
        ASSERT_NE(next, nullptr);
        game.tap(next->x, next->y);
        EXPECT_EQ(game.room(), c.next);

        // The win opened the next level's button, and no other.
        Game select(dir.str());
        // A second game on the same folder knows only what the win wrote to disk.
        select.startIn(game::rmGame4Select);
        const std::vector<int> frames = {select.world().first<game::butLevel1>()->frame(),
                                         select.world().first<game::butLevel2>()->frame(),
                                         select.world().first<game::butLevel3>()->frame(),
                                         select.world().first<game::butLevel4>()->frame(),
                                         select.world().first<game::butLevel5>()->frame()};
        EXPECT_EQ(frames, c.buttons);
    }
}

// The timed level 4 stands in for the wave controller in its room.
void startTimedLevel(Game& game) {
    game.startIn(game::rmGame4lvl4);
    rt::World& w = game.world();
    // The room's own controller has to go, or its releases would mix with those of the timed
    // level.
    for (auto* c : w.all<game::objSpawnerLvl4>()) c->destroy();
    for (auto* d : w.all<game::objGame4fg>()) d->destroy();
    for (auto* d : w.all<game::objFg1>()) d->destroy();
    w.create<game::objGame4lvl4>(512, 384);
}

TEST(TimedLevel, ThreeMiceAtTenFourHundredAndEightHundredAndTheWinAtTwelveHundred) {
    struct Case {
        const char* name;
        int letArrive; // of the three mice, how many reach the house
        bool wins;
    };
    const Case cases[] = {
        {"all caught", 0, true}, {"two arrive", 2, true}, {"all arrive", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Game game(dir.str(), 3, true);
        startTimedLevel(game);
        int caught = 0;
        for (long f = 1; f <= 1300; ++f) {
            game.step();
            // Past the middle of the road a mouse is caught, or let through.
            const auto* mouse = game.world().first<game::objMouseGame4>();
            // With two to arrive, only the first mouse is caught, the house ends at 30 and the
            // level is won. With three to arrive the limit is zero and nothing is caught.
            // clearRoad empties the whole road, so the count is of mice only while they come one
            // at a time.
            if (mouse && mouse->pathPosition > 0.5 && caught < 3 - c.letArrive) {
                ++caught;
                clearRoad(game);
            }
        }
        std::vector<long> mice = createdFrames(game, "objMouseGame4");
        EXPECT_EQ(mice, (std::vector<long>{10, 400, 800}));
        if (c.wins) {
            EXPECT_EQ(createdFrames(game, "objLevelComplete"), std::vector<long>{1200});
            EXPECT_EQ(unlockKey(dir.str(), "lvl5"), 1);
        } else {
            EXPECT_TRUE(createdFrames(game, "objLevelComplete").empty());
            EXPECT_EQ(createdFrames(game, "objEnding").size(), 1u);
            EXPECT_EQ(unlockKey(dir.str(), "lvl5"), 0);
        }
    }
}

TEST(TimedLevel, ItsHudShowsTheMouseNumberAndTheHouse) {
    TempDir dir;
    Game game(dir.str(), 3, true);
    startTimedLevel(game);
    // The second mouse comes in frame 400, so one frame more is enough for its number to be drawn.
    game.step(401);
    std::vector<std::string> texts;
    for (const auto& e : game.traceOf("text")) texts.push_back(e["text"]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Wave : 2"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "House integrity : 100%"), texts.end());
}

} // namespace
