// Mouse chase: the game clock, the touch catch test as the mice use it, the
// mice's speed, turns and bounces, and an hour of a restless cat.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catgames/game_clock.h"
#include "catgames/monkey_paws.h"
#include "catgames/mouse_chase.h"
#include "catgames/results.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// Counts over the whole run so far, because the trace keeps growing. Each comparison adds 0 or 1,
// so entries with another action or another sound leave the count alone.
int soundsPlayed(Game& game, const std::string& name) {
    int n = 0;
    for (const nlohmann::json& s : game.traceOf("sound"))
        n += s["action"] == "play" && s["sound"] == name;
    return n;
}

// The mouse chase with its placed mice taken away, so that a test decides
// which mice run and where.
void emptyFloor(Game& game) {
    // The room runs one frame before its mice are destroyed and one after, so a test begins on a
    // floor already in play. EveryPawOnAMouseIsACatchOfItsOwn skips creations up to frame 2 for
    // this reason.
    game.startIn(game::rmGame1);
    game.step();
    for (game::objMouse* m : game.world().all<game::objMouse>()) m->destroy();
    game.step();
}

// A mouse that stands still and does not turn: the square around it stays put.
game::objMouse& stillMouse(Game& game, double x, double y) {
    // The world holds the mouse and a catch removes it, so use the reference only until then. The
    // timer at -1 is stopped, which keeps the next turn from coming.
    game::objMouse& m = game.world().create<game::objMouse>(x, y);
    m.setSpeed(0);
    m.timer[0] = -1;
    return m;
}

// The first frame in which `text` was drawn, or -1.
long firstFrameOf(const std::vector<nlohmann::json>& texts, const std::string& text) {
    // The trace is in the order of drawing, so the first match is the earliest. A text that was
    // never drawn gives -1, which equals no expected frame and so fails the comparison.
    for (const nlohmann::json& t : texts)
        if (t["text"] == text) return t["frame"];
    return -1;
}

// Plays one whole two-minute game, then reads back from the trace when each time was first drawn
// and what happened in the closing frame.
TEST(GameClock, CountsDownEverySecondAndEndsTheGameOnTheTickThatShowsZero) {
    TempDir dir;
    Game game(dir.str(), 7, /*textTrace=*/true);
    game.startIn(game::rmGame1);
    game.g().playtime = 1;
    game.world().restart(); // the clock reads the play time on creation
    game.step();
    // The restart makes a later room entry than startIn did, so the last entry is the start the
    // clock counts from.
    const long start = game.traceOf("room").back()["frame"];
    // Two minutes at 30 frames a second, 3600 frames, end exactly on the tick that shows zero.
    game.step(120 * 30);

    const std::vector<nlohmann::json> texts = game.traceOf("text");
    struct Shown {
        const char* text;
        long tick; // seconds after the room started
    };
    const Shown shown[] = {{"Time: 02:00", 0},  {"Time: 01:59", 1},   {"Time: 01:00", 60},
                           {"Time: 00:59", 61}, {"Time: 00:01", 119}, {"Time: 00:00", 120}};
    for (const Shown& s : shown) {
        // A tick falls every 30 frames: "Time: 01:59" is due at start + 30 and "Time: 00:00" at
        // start + 3600. The opening text has no tick of its own and is first drawn one frame after
        // the start.
        const long expected = s.tick == 0 ? start + 1 : start + s.tick * 30;
        EXPECT_EQ(firstFrameOf(texts, s.text), expected) << s.text;
    }
    ASSERT_FALSE(texts.empty());
    const nlohmann::json& first = texts.front();
    EXPECT_EQ(first["x"], 150);
    EXPECT_EQ(first["y"], 50);
    const long end = start + 120 * 30;

    // The table must come once, in the same frame as the last tick, at the middle of the 1024 by
    // 768 screen.
    int tables = 0;
    for (const nlohmann::json& c : game.traceOf("create"))
        if (c["kind"] == "objTable") {
            ++tables;
            EXPECT_EQ(c["frame"], end);
            EXPECT_EQ(c["x"], 512);
            EXPECT_EQ(c["y"], 384);
        }
    EXPECT_EQ(tables, 1);
    const std::vector<nlohmann::json> ads = game.traceOf("ad");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["frame"], end);
    EXPECT_EQ(game.world().count<game::objMouse>(), 0) << "the clock clears the mice";

    // Ten more seconds would hold ten more ticks. With the timer stopped at -1 none comes, so
    // there is no second table.
    game.step(300);
    EXPECT_EQ(game.world().count<game::objTable>(), 1) << "nothing ticks after time-out";
    EXPECT_EQ(game.world().first<game::objCounterDown>()->timer[0], -1);
}

TEST(GameClock, StartsFromThePlayTimeAndResetsScoreAndSpeed) {
    const struct {
        double playtime;
        const char* first;
    } cases[] = {{1, "Time: 02:00"}, {2, "Time: 05:00"}, {3, "Time: 10:00"}};
    for (const auto& c : cases) {
        TempDir dir;
        Game game(dir.str(), 7, true);
        game.startIn(game::rmSelect);
        game.g().playtime = c.playtime;
        // The score and speed are set to values the reset must change, so 0 and 15 further down
        // cannot be leftovers. A mouse made before the reset would have taken 40 as its speed.
        game.g().current_score = 90;
        game.g().speedo = 40;
        game.world().goTo(game::rmGame1);
        game.step(2);
        const auto texts = game.traceOf("text");
        ASSERT_FALSE(texts.empty()) << c.first;
        EXPECT_EQ(texts.front()["text"], c.first);
        EXPECT_EQ(game.g().current_score, 0);
        EXPECT_EQ(game.g().speedo, 15);
        for (const game::objMouse* m : game.world().all<game::objMouse>())
            EXPECT_DOUBLE_EQ(m->speed(), 15) << "the clock comes before the mice";
    }
}

// A catch needs both offsets strictly between -64 and 64. The row {63.9, 64} fails on its height
// alone, and {-64.5, 10} on its width alone.
TEST(CatchTest, TheSquareIsOpenOnAllFourSides) {
    const struct {
        double dx, dy;
        bool caught;
    } cases[] = {
        {0, 0, true},    {63.9, 63.9, true}, {-63.9, -63.9, true},
        {64, 0, false},  {-64, 0, false},    {0, 64, false},
        {0, -64, false}, {63.9, 64, false},  {-64.5, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.dx << "," << c.dy);
        TempDir dir;
        Game game(dir.str());
        emptyFloor(game);
        stillMouse(game, 500, 400);
        game.down(0, 500 + c.dx, 400 + c.dy);
        game.step();
        EXPECT_EQ(game.g().current_score, c.caught ? 10 : 0);
        EXPECT_EQ(game.world().count<game::objSmoke>(), c.caught ? 1 : 0);
    }
}

// Paws are counted one by one, not as one touch: three paws on one mouse give 30 points, a speed
// of 18, three sounds and three puffs. The rows also use paw numbers that do not start at 0.
TEST(CatchTest, EveryPawOnAMouseIsACatchOfItsOwn) {
    const struct {
        std::vector<int> points;
        int catches;
    } cases[] = {{{0}, 1}, {{4}, 1}, {{0, 1}, 2}, {{2, 3, 4}, 3}, {{0, 1, 2, 3, 4}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points.size() << " paws");
        TempDir dir;
        Game game(dir.str());
        emptyFloor(game);
        stillMouse(game, 500, 400);
        // The paws land 10 apart from x 480 to at most 520, at y 390, so even five of them stay
        // well inside the square around (500, 400).
        for (std::size_t i = 0; i < c.points.size(); ++i)
            game.down(c.points[i], 480 + 10.0 * static_cast<double>(i), 390);
        game.step();
        EXPECT_EQ(game.g().current_score, 10 * c.catches);
        EXPECT_EQ(game.g().speedo, 15 + c.catches);
        EXPECT_EQ(soundsPlayed(game, "sfxMousehit"), c.catches);
        EXPECT_EQ(game.world().count<game::objSmoke>(), c.catches);
        // The paws lift before the puffs end, since a new mouse arriving under a resting paw would
        // be caught and upset the counts.
        for (const int p : c.points) game.up(p);
        // Eleven frames outlast the ten of a puff, and each puff then leaves one mouse. These mice
        // come after all the catches, so they all run at the raised speed, 18 for three paws.
        game.step(11);
        EXPECT_EQ(game.world().count<game::objSmoke>(), 0);
        EXPECT_EQ(game.world().count<game::objMouse>(), c.catches);
        for (const game::objMouse* m : game.world().all<game::objMouse>())
            EXPECT_DOUBLE_EQ(m->speed(), 15 + c.catches);
        for (const nlohmann::json& created : game.traceOf("create")) {
            if (created["kind"] != "objMouse" || created["frame"] <= 2) continue;
            const double x = created["x"], y = created["y"];
            // Mice from puffs arrive at least 200 from each edge: 1024 - 200 is 824 and 768 - 200
            // is 568.
            EXPECT_TRUE(x >= 200 && x <= 824 && y >= 200 && y <= 568) << x << "," << y;
        }
    }
}

TEST(CatchTest, APawQuickerThanAFrameStillCatches) {
    TempDir dir;
    Game game(dir.str());
    emptyFloor(game);
    stillMouse(game, 500, 400);
    // The paw lands and lifts again between two frames.
    game.down(2, 505, 395);
    game.up(2);
    game.step();
    EXPECT_EQ(game.g().current_score, 10);
    EXPECT_EQ(game.world().count<game::objSmoke>(), 1);
}

TEST(CatchTest, NothingIsCaughtWhileTheResultsTableStands) {
    TempDir dir;
    Game game(dir.str());
    emptyFloor(game);
    game::objMouse& m = game.world().create<game::objMouse>(500, 400);
    game.world().create<game::objTable>(512, 384);
    game.down(0, m.x, m.y);
    game.down(1, m.x + 5, m.y);
    // The paws are put back on the mouse before each step. It runs at most 15 a frame, so it
    // cannot leave the catch square, and only the table can explain the missing catch.
    for (int frame = 0; frame < 30; ++frame) {
        game.move(0, m.x, m.y);
        game.move(1, m.x + 5, m.y);
        game.step();
    }
    EXPECT_EQ(game.g().current_score, 0);
    EXPECT_EQ(game.world().count<game::objMouse>(), 1);
    EXPECT_NE(m.x, 500) << "the mouse runs on";
}

// The paw goes down a frame before the mouse exists and is not pressed again, so the catch has to
// come from a paw that is held, not only from a new press.
TEST(MouseChase, AMouseCreatedUnderARestingPawIsCaughtAtOnce) {
    TempDir dir;
    Game game(dir.str());
    emptyFloor(game);
    game.down(0, 600, 300);
    game.step();
    game.world().create<game::objMouse>(610, 290);
    game.step();
    EXPECT_EQ(game.g().current_score, 10);
}

// The global speed is 15 plus the catches, and a mouse takes it when created, up to 60. So 45
// catches give 60 for both, while 50 give 65 for the global and 60 for the mouse.
TEST(MouseChase, EachCatchSpeedsUpLaterMiceOnly) {
    // The last row is past the walls' design speed: the global goes on
    // counting but no mouse runs faster than the walls can hold.
    const struct {
        int catches;
        double speedo, newMouse;
    } cases[] = {{0, 15, 15}, {1, 16, 16}, {7, 22, 22}, {45, 60, 60}, {50, 65, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.catches << " catches");
        TempDir dir;
        Game game(dir.str());
        emptyFloor(game);
        // The running mouse keeps to the top of the floor, far from the paw.
        game::objMouse& old = game.world().create<game::objMouse>(200, 100);
        old.setDirection(0);
        old.timer[0] = -1;
        // Each round takes two frames and makes one catch. The puff is destroyed before it can
        // bring a mouse, because an extra mouse could run under the paw and add a catch.
        for (int i = 0; i < c.catches; ++i) {
            stillMouse(game, 700, 500);
            game.down(0, 700, 500);
            game.step();
            game.up(0);
            for (game::objSmoke* puff : game.world().all<game::objSmoke>()) puff->destroy();
            game.step();
        }
        EXPECT_EQ(game.g().speedo, c.speedo);
        EXPECT_EQ(game.g().current_score, 10 * c.catches);
        // After 50 catches the old mouse has run 100 frames, or 1500 in all, more than the width
        // of the floor, so this also covers its speed after a bounce.
        EXPECT_DOUBLE_EQ(old.speed(), 15) << "a running mouse keeps its speed";
        EXPECT_DOUBLE_EQ(game.world().create<game::objMouse>(400, 400).speed(), c.newMouse);
    }
}

TEST(MouseChase, TurnsAreCompassDirectionsAtTheSameSpeed) {
    TempDir dir;
    Game game(dir.str(), 3);
    emptyFloor(game);
    game::objMouse& m = game.world().create<game::objMouse>(512, 384);
    const double speed = m.speed();
    std::vector<int> seen(8, 0);
    for (int turn = 0; turn < 80; ++turn) {
        game.step(60);
        // A bounce off a wall may follow the turn: it mirrors one compass
        // direction into another.
        const double d = m.direction(), compass = std::round(d / 45) * 45;
        ASSERT_NEAR(d, compass, 1e-9) << "turn " << turn;
        // A direction just under 360 rounds up to 360, which gives 8; the remainder puts it in
        // slot 0 with the mice heading right.
        ++seen[static_cast<std::size_t>(compass / 45) % 8];
        EXPECT_NEAR(m.speed(), speed, 1e-9);
        EXPECT_EQ(m.angle, d);
    }
    // Eighty samples must show each of the eight directions at least once. The fixed seed makes
    // the outcome the same on every run.
    for (int n : seen) EXPECT_GT(n, 0);
}

// Directions turn counterclockwise from the right, and y grows downward, so 90 heads for the top
// wall. Each bounce here is head-on and sends the mouse straight back.
TEST(MouseChase, AMouseSqueaksOffEveryWall) {
    const struct {
        double x, y, direction, after;
    } cases[] = {{900, 384, 0, 180}, {100, 384, 180, 0}, {512, 100, 90, 270}, {512, 700, 270, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading " << c.direction);
        TempDir dir;
        Game game(dir.str());
        emptyFloor(game);
        game::objMouse& m = game.world().create<game::objMouse>(c.x, c.y);
        m.setDirection(c.direction);
        m.timer[0] = -1;
        // Stops at the first squeak, so the direction is read just after the bounce. Twenty frames
        // at speed 15 cover 300, more than the way to any of the walls.
        for (int i = 0; i < 20 && soundsPlayed(game, "sfxMouseSqueak") == 0; ++i) game.step();
        EXPECT_EQ(soundsPlayed(game, "sfxMouseSqueak"), 1);
        EXPECT_DOUBLE_EQ(m.direction(), c.after);
        EXPECT_EQ(m.angle, c.after);
    }
}

TEST(MouseChase, APuffPlaysForTenFramesThenBringsOneMouse) {
    // Eight pictures at 0.8 a frame: the puff started in the catch's frame
    // shows its last picture nine frames later and ends there.
    TempDir dir;
    Game game(dir.str());
    emptyFloor(game);
    stillMouse(game, 500, 400);
    game.down(0, 500, 400);
    game.step();
    game.up(0);
    const long caught = game.world().frame();
    // Counting the catch's own frame, the puff has now moved on nine times, to 7.2 of its 8
    // pictures, so it still stands. The next step makes it 8.0, and the mouse replaces it in that
    // frame.
    game.step(8);
    EXPECT_EQ(game.world().count<game::objSmoke>(), 1);
    EXPECT_EQ(game.world().count<game::objMouse>(), 0);
    game.step();
    EXPECT_EQ(game.world().count<game::objSmoke>(), 0) << "gone in frame " << caught + 9;
    EXPECT_EQ(game.world().count<game::objMouse>(), 1);
}

TEST(MouseChase, APuffBringsNoMouseOnceTheFloorIsFull) {
    TempDir dir;
    Game game(dir.str());
    emptyFloor(game);
    // The placed mice are gone, so the floor holds exactly the limit. No paw is down, so only the
    // puff could change the count.
    for (int i = 0; i < game::kMostMice; ++i) game.world().create<game::objMouse>(512, 384);
    game.world().create<game::objSmoke>(300, 300);
    game.step(12);
    EXPECT_EQ(game.world().count<game::objMouse>(), game::kMostMice);
    EXPECT_EQ(game.world().count<game::objSmoke>(), 0);
}

// Checks positions after every frame of a simulated hour. Strays are summed and compared once at
// the end, so a broken wall gives one failure and not thousands.
TEST(MouseChase, AnHourOfPawsKeepsEveryMouseInsideTheWalls) {
    TempDir dir;
    Game game(dir.str(), 11);
    int outside = 0;
    long mouseFrames = 0;
    const testing_support::MonkeyHour run =
        testing_support::monkeyHour<game::objTable>(game, game::rmGame1, 5, [&] {
            for (const game::objMouse* m : game.world().all<game::objMouse>()) {
                ++mouseFrames;
                // The whole condition adds 0 or 1; a mouse exactly on an edge still counts as
                // inside.
                outside += m->x < 0 || m->x > 1024 || m->y < 0 || m->y > 768;
            }
        });
    EXPECT_EQ(outside, 0);
    // A game takes 9000 frames and its table about 600 more, so 108000 frames hold about 11 games.
    // Asking for 10 leaves room for time spent outside the room.
    EXPECT_GE(run.games, 10) << "five-minute games, each with its results";
    EXPECT_LE(run.peakInstances, 60);
    // Shows that mice were really there to check, since an empty floor would also give no strays.
    EXPECT_GT(mouseFrames, 100000);
}

} // namespace
