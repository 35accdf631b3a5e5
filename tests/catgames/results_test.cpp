// The results screen: the saved best in "game.ini", the record celebration,
// the reset question and the buttons that wait for the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catgames/game_clock.h"
#include "catgames/results.h"
#include "runtime/ini_store.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::savedValue;
using testing_support::TempDir;
using L = game::ResultsLayout;

// Tests call this before making their Game, so the value is there when the results first look for
// it. Calls for several keys add up in the same section, which YesResetsTheBestOfItsOwnGameOnly
// needs.
void saveBest(const TempDir& dir, const char* key, double value) {
    rt::IniStorage ini(dir.str());
    ini.open("game.ini");
    ini.write("scoring", key, value);
    ini.close();
}

// When `loop` is given it receives the flag of the last matching play, and keeps its old value if
// the sound never played.
int played(Game& game, const std::string& name, bool* loop = nullptr) {
    int n = 0;
    for (const nlohmann::json& s : game.traceOf("sound"))
        if (s["action"] == "play" && s["sound"] == name) {
            ++n;
            if (loop) *loop = s["loop"];
        }
    return n;
}

// Plays the mouse chase to its last second and lets the clock end it with
// `score`, as the real game does: in the clock's timer event.
void endMouseChase(Game& game, double score) {
    // The clock is put at 0:01 with its timer due on the next step, so that step is the final
    // tick. The score is set after the room has started, because the start resets it. On return
    // the world's frame is the one the table came in.
    game.startIn(game::rmGame1);
    game.step();
    game::objCounterDown& clock = *game.world().first<game::objCounterDown>();
    clock.minutes = 0;
    clock.seconds = 1;
    clock.timer[0] = 1;
    game.g().current_score = score;
    game.step();
    ASSERT_TRUE(game.world().exists<game::objTable>());
}

// The other two tables, opened in the mouse-chase room, whose buttons stand
// in the same places as in every cat-game room.
template <int N> void endWith(Game& game, double score) {
    // Only game 0 ends through its clock. For the others the score is written through the member
    // pointer in kResultsGames, before the table is created, and the table then comes between two
    // frames.
    if constexpr (N == 0) {
        endMouseChase(game, score);
    } else {
        game.startIn(game::rmGame1);
        game.step();
        game.g().*game::kResultsGames[N].score = score;
        game.world().create<game::ResultsTable<N>>(512, 384);
    }
}

// The different texts drawn at one place so far.
std::set<std::string> textsAt(Game& game, double x, double y) {
    // Repeats fall together in the set, so a result with one entry means that nothing else was
    // ever drawn at that place. It needs a Game made with the text trace on.
    std::set<std::string> out;
    for (const nlohmann::json& t : game.traceOf("text"))
        if (t["x"] == x && t["y"] == y) out.insert(t["text"].get<std::string>());
    return out;
}

// Entering the same room again counts too, which is how a tap on play again shows although the
// room's id stays the same.
int roomStarts(Game& game) {
    return static_cast<int>(game.traceOf("room").size());
}

// What differs between the three games: the key of the saved best, the way to end the game,
// whether the record song loops, and how many frames play and home wait after the table.
struct GameRow {
    const char* key;
    void (*end)(Game&, double);
    bool songLoops;
    int buttonsAfter;
};
const GameRow kGames[] = {
    {"highscore", &endWith<0>, true, 60},
    {"highscore2", &endWith<1>, true, 0},
    {"highscore3", &endWith<2>, false, 0},
};

// A missing file counts as a best of 0, so a score of 0 is no record and 10 is. Equalling the
// best, 50 against 50, is not enough either.
TEST(Results, OnlyAScoreAboveTheSavedBestIsARecord) {
    const struct {
        double saved; // below 0: no file at all
        double score;
        bool record;
    } cases[] = {{-1, 0, false}, {-1, 10, true}, {50, 50, false}, {50, 40, false}, {50, 60, true}};
    for (const GameRow& g : kGames) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << g.key << ": saved " << c.saved << ", score " << c.score);
            TempDir dir;
            if (c.saved >= 0) saveBest(dir, g.key, c.saved);
            Game game(dir.str());
            g.end(game, c.score);
            // Long enough for the options button to come and for the first stars, but not for the
            // whole shower.
            game.step(400);

            // The file is written once for a record and not at all otherwise.
            EXPECT_EQ(game.traceOf("ini").size(), c.record ? 1u : 0u);
            // The value -999 is what savedValue gives when there is nothing saved, so the row
            // without a file also proves that none was written.
            const double unchanged = c.saved < 0 ? -999 : c.saved;
            EXPECT_EQ(savedValue(dir.str(), "game.ini", "scoring", g.key),
                      c.record ? c.score : unchanged);
            EXPECT_EQ(game.world().count<game::objCatVictory>(), c.record ? 1 : 0);
            EXPECT_EQ(played(game, "sfxMiauw"), c.record ? 1 : 0);
            // Starts as the wrong answer, so the check passes only if the trace really supplied
            // the flag.
            bool loop = !g.songLoops;
            EXPECT_EQ(played(game, "sfxSelectSong", &loop), c.record ? 1 : 0);
            if (c.record) {
                EXPECT_EQ(loop, g.songLoops);
            }
            int stars = 0;
            for (const nlohmann::json& e : game.traceOf("create")) stars += e["kind"] == "objStar";
            EXPECT_EQ(stars > 0, c.record);
            EXPECT_EQ(played(game, "sfxOptions"), 1);
            EXPECT_EQ(played(game, "sfxClick"), 1) << "the options button clicks as it comes";
        }
    }
}

// The stars come every 20 frames from the tenth on: 10 + 198 * 20 = 3970, which makes 199.
TEST(Results, ARecordBrings199StarsOverTheCard) {
    TempDir dir;
    Game game(dir.str());
    endMouseChase(game, 30);
    const long t = game.world().frame();
    const game::objCatVictory& cat = *game.world().first<game::objCatVictory>();
    EXPECT_EQ(cat.x, 512);
    EXPECT_EQ(cat.y, 700);

    // One star: scale 1 to 3 over its 10 frames, then gone.
    game.step(19);
    ASSERT_EQ(game.world().count<game::objStar>(), 1);
    EXPECT_NEAR(game.world().first<game::objStar>()->xscale, 3, 1e-9);
    game.step();
    EXPECT_EQ(game.world().count<game::objStar>(), 0);

    // With the 20 frames already played this reaches 4220, well past the end of the last star,
    // which begins at 3970.
    game.step(4200);
    std::vector<long> frames;
    for (const nlohmann::json& e : game.traceOf("create")) {
        if (e["kind"] != "objStar") continue;
        frames.push_back(e["frame"].get<long>() - t);
        const double x = e["x"], y = e["y"];
        // The stars stay within 450 to each side of the middle, and 350 above and below it.
        EXPECT_TRUE(x >= 62 && x <= 962 && y >= 34 && y <= 734) << x << "," << y;
    }
    ASSERT_EQ(frames.size(), 199u);
    EXPECT_EQ(frames.front(), 10);
    EXPECT_EQ(frames[1], 30);
    EXPECT_EQ(frames.back(), 3970);
    EXPECT_EQ(game.world().count<game::objStar>(), 0) << "each star lasts 10 frames";
}

TEST(Results, TheRecordCatGrowsSixtyFramesAndShrinksSixty) {
    TempDir dir;
    Game game(dir.str());
    endMouseChase(game, 30);
    const long t = game.world().frame();
    const game::objCatVictory& cat = *game.world().first<game::objCatVictory>();
    // The scale at the end of each phase: 60 frames growing from the table's
    // frame on, then 60 shrinking and 59 growing in turn.
    const struct {
        long after;
        double scale;
    } ends[] = {{59, 2.8}, {119, 1.0}, {178, 2.77}, {238, 0.97}, {297, 2.74}};
    for (const auto& e : ends) {
        while (game.world().frame() < t + e.after) game.step();
        EXPECT_NEAR(cat.xscale, e.scale, 1e-9) << "frame " << e.after << " after the table";
        EXPECT_EQ(cat.yscale, cat.xscale);
    }
}

TEST(Results, TheRecordCatNeverShrinksPastHalfItsSize) {
    // Each pulse ends 0.03 smaller than the one before; left alone the cat
    // would pass through nothing after about 33 pulses and come back
    // mirrored, growing without end.
    TempDir dir;
    Game game(dir.str());
    endMouseChase(game, 30);
    const game::objCatVictory& cat = *game.world().first<game::objCatVictory>();
    double smallest = 1, largest = 1;
    // Ten minutes of frames. The low point drops from 1.0 by 0.03 every 119 frames and would pass
    // 0.5 after a little over 2000, so most of the run tests the limit.
    for (int f = 0; f < 30 * 60 * 10; ++f) {
        game.step();
        smallest = std::min(smallest, cat.xscale.get());
        largest = std::max(largest, cat.xscale.get());
    }
    EXPECT_NEAR(smallest, 0.5, 1e-9);
    // The first pulse is the highest; stopping at half size must not make a later one rise above
    // it.
    EXPECT_NEAR(largest, 2.8, 1e-9);
    EXPECT_GT(cat.xscale, 0.5 - 1e-9);
}

// The saved 80.4 beats the score of 30, so no record is written and the file changes only when yes
// is tapped with the question open.
TEST(Results, TheReadoutsShowTheScoreAndWhatTheFileHoldsFromTheNextFrame) {
    TempDir dir;
    saveBest(dir, "highscore", 80.4);
    Game game(dir.str(), 7, /*textTrace=*/true);
    endMouseChase(game, 30);
    game.step();
    EXPECT_EQ(textsAt(game, L::scoreX, L::scoreY), std::set<std::string>{"30"});
    EXPECT_EQ(textsAt(game, L::highX, L::highY), std::set<std::string>{"80"})
        << "rounded to a whole number";

    // Yes and no answer nothing while the question is closed.
    game.tap(L::yesX, L::yesY);
    game.tap(L::noX, L::noY);
    // This one click is the options button's arrival; the two taps on the closed question added
    // none.
    EXPECT_EQ(played(game, "sfxClick"), 1);
    EXPECT_EQ(savedValue(dir.str(), "game.ini", "scoring", "highscore"), 80.4);

    game::objTable& table = *game.world().first<game::objTable>();
    game.tap(L::optionsX, L::optionsY);
    // Frame 1 of the table is the open question and frame 0 the plain results. The `allow` flag
    // follows it, and yes and no act only while it is 1.
    EXPECT_EQ(table.frame(), 1);
    EXPECT_EQ(game.world().first<game::objYes>()->allow, 1);
    game.tap(L::optionsX, L::optionsY);
    EXPECT_EQ(table.frame(), 1) << "the options button answers every tap";
    game.tap(L::noX, L::noY);
    EXPECT_EQ(table.frame(), 0);
    EXPECT_EQ(game.world().first<game::objYes>()->allow, 0);
    EXPECT_EQ(savedValue(dir.str(), "game.ini", "scoring", "highscore"), 80.4);

    game.tap(L::optionsX, L::optionsY);
    game.tap(L::yesX, L::yesY);
    const long reset = game.world().frame(); // the frame of the release
    // A reset stores 0 and does not remove the key, which would read as -999.
    EXPECT_EQ(savedValue(dir.str(), "game.ini", "scoring", "highscore"), 0);
    EXPECT_EQ(table.frame(), 0);
    EXPECT_EQ(game.world().first<game::objYes>()->allow, 0);
    EXPECT_EQ(game.world().first<game::objNo>()->allow, 0);
    // Finds the first frame in which the best reads "0". Until the reset it read "80", so the
    // match cannot come from earlier drawing.
    long firstZero = -1;
    for (const nlohmann::json& e : game.traceOf("text"))
        if (firstZero < 0 && e["x"] == L::highX && e["y"] == L::highY && e["text"] == "0")
            firstZero = e["frame"];
    EXPECT_EQ(firstZero, reset) << "the readout drawn after the tap already reads 0";
    // In order: the button's arrival, two taps on options, no, options again, and yes.
    EXPECT_EQ(played(game, "sfxClick"), 1 + 2 + 1 + 1 + 1);
}

// Each game's own room, ended as the game ends: the clock's last second runs
// out, or the last butterfly life is lost.
template <class Clock> void runOutTheClock(Game& game) {
    // Sets up the final tick for the next step and works for either clock type, since both have
    // these fields. The room must have started, because the clock is used without a null check.
    Clock& clock = *game.world().first<Clock>();
    clock.minutes = 0;
    clock.seconds = 1;
    clock.timer[0] = 1;
}
void loseTheLastLife(Game& game) {
    // A count below zero is what ends the butterfly game; the table follows within the two frames
    // the test allows.
    game.g().lives = -1;
}
template <int N> int cardShown(Game& game) {
    const auto* table = game.world().first<game::ResultsTable<N>>();
    return table ? table->frame() : -1;
}

// Plays each game in its own room and to its own ending, so that the table's link to its key is
// tested and not just the button. The three bests differ, so a reset of the wrong key shows at
// once.
TEST(Results, YesResetsTheBestOfItsOwnGameOnly) {
    const struct {
        const char* name;
        game::RoomId room;
        void (*end)(Game&);
        int (*card)(Game&); // the table's frame, -1 without a table
        const char* key;
    } cases[] = {
        {"mouse chase", game::rmGame1, &runOutTheClock<game::objCounterDown>, &cardShown<0>,
         "highscore"},
        {"butterflies", game::rmGame2, &loseTheLastLife, &cardShown<1>, "highscore2"},
        {"laser dot", game::rmGame3, &runOutTheClock<game::objCounterdown2>, &cardShown<2>,
         "highscore3"},
    };
    const std::pair<const char*, double> bests[] = {
        {"highscore", 11}, {"highscore2", 22}, {"highscore3", 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [key, value] : bests) saveBest(dir, key, value);
        Game game(dir.str());
        game.startIn(c.room);
        game.step();
        c.end(game);
        game.step(2);
        ASSERT_EQ(c.card(game), 0) << "the results card is up";

        game.tap(L::optionsX, L::optionsY);
        ASSERT_EQ(c.card(game), 1) << "the reset question is open";
        game.tap(L::yesX, L::yesY);
        EXPECT_EQ(c.card(game), 0) << "the question closes";

        for (const auto& [key, value] : bests) {
            EXPECT_EQ(savedValue(dir.str(), "game.ini", "scoring", key),
                      std::string(key) == c.key ? 0 : value)
                << key;
        }
    }
}

TEST(Results, PlayAndHomeWaitSixtyFramesInTheMouseChaseOnly) {
    for (const GameRow& g : kGames) {
        // A tap takes two frames, so 2 is the earliest release possible. In the mouse chase 59 is
        // the last frame that must be ignored and 60 the first that answers.
        for (const int releasedAfter : {2, 59, 60}) {
            for (const bool home : {false, true}) {
                SCOPED_TRACE(::testing::Message() << g.key << (home ? ": home" : ": play")
                                                  << " released " << releasedAfter << " after");
                const bool answers = releasedAfter >= g.buttonsAfter;
                TempDir dir;
                Game game(dir.str());
                g.end(game, 0);
                const long t = game.world().frame();
                // Leaves room for the two frames of the tap: for a release at 60 it steps 58. The
                // ASSERT after the tap confirms this count.
                game.step(releasedAfter - 2);
                const int starts = roomStarts(game);
                game.tap(home ? L::homeX : L::playX, home ? L::homeY : L::playY);
                ASSERT_EQ(game.world().frame(), t + releasedAfter);
                if (home)
                    EXPECT_EQ(game.room(), answers ? game::rmSelect : game::rmGame1);
                else
                    EXPECT_EQ(roomStarts(game), starts + (answers ? 1 : 0));
            }
        }
    }
}

} // namespace
