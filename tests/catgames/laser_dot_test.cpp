// The laser dot: turns and drift frame by frame, the looks of the two rooms,
// catches and the flash that brings the next dot, and walls that hold.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "catgames/game_clock.h"
#include "catgames/laser_dot.h"
#include "catgames/monkey_paws.h"
#include "catgames/results.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// Tests the whole box and not just the position; a dot that exactly touches an edge still counts
// as inside.
bool insideTheWalls(const rt::Instance& dot) {
    const rt::Rect b = dot.box();
    return b.left >= 0 && b.top >= 0 && b.right <= 1024 && b.bottom <= 768;
}

// Counts over the whole trace since the game was made, so the cases below each build their own
// Game.
int soundsOf(Game& game, const std::string& name) {
    int n = 0;
    for (const nlohmann::json& s : game.traceOf("sound")) n += s.value("sound", "") == name;
    return n;
}

// What a dot kind does between and at its turns.
struct DartRow {
    const char* name;
    double firstSpeedLo, firstSpeedHi; // speed on creation
    double turnSpeedLo, turnSpeedHi;   // speed after each turn
    int laterGapLo, laterGapHi;        // frames between later turns
    bool shiftFlips;                   // the drift changes sign at each turn
};

// Follows one dot frame by frame. Every frame it either moves by its speed
// plus its drift, or it has met a wall and stands where the frame began.
template <class Dot> void followDot(Game& game, Dot& dot, const DartRow& row) {
    SCOPED_TRACE(row.name);
    EXPECT_GE(dot.speed(), row.firstSpeedLo);
    EXPECT_LT(dot.speed(), row.firstSpeedHi);
    // Headings are drawn in whole degrees, so rounding must not change them.
    EXPECT_EQ(dot.direction(), std::round(dot.direction()));
    EXPECT_EQ(dot.shift, 2);
    // Holds the turns as frames since the start, from which the gaps are worked out at the end.
    std::vector<int> turns;
    int bounces = 0;
    const long start = game.world().frame();
    for (int i = 0; i < 3000; ++i) {
        // The state before the step is kept, as both the movement and the turn are recognised by
        // comparing with it.
        const double x = dot.x, y = dot.y, speed = dot.speed(), shift = dot.shift;
        game.step();
        // Uses the speed and drift from after the step: a turn made in this frame already steers
        // the frame's movement. With hspeed 3, vspeed 4 and shift 2 the dot must move by (3, 6).
        const bool moved = std::abs(dot.x - (x + dot.hspeed())) < 1e-9 &&
                           std::abs(dot.y - (y + dot.vspeed() + dot.shift)) < 1e-9;
        // Compares exactly, without a tolerance, because a dot that met a wall is put back to its
        // old position rather than moved there by arithmetic.
        const bool heldBack = dot.x == x && dot.y == y;
        ASSERT_TRUE(moved || heldBack) << "frame " << game.world().frame();
        if (heldBack) {
            ++bounces;
            // The new heading must lead to a free place, or the dot would be stuck against the
            // wall.
            EXPECT_TRUE(game.world().placeFree(dot, dot.x + dot.hspeed(), dot.y + dot.vspeed()))
                << "bounced away from the wall, frame " << game.world().frame();
        }
        // A turn is recognised by its new speed, since a bounce changes the heading but keeps the
        // speed. The tolerance absorbs the rounding of a bounce.
        if (std::abs(dot.speed() - speed) > 1e-6) {
            turns.push_back(static_cast<int>(game.world().frame() - start));
            EXPECT_GE(dot.speed(), row.turnSpeedLo);
            EXPECT_LT(dot.speed(), row.turnSpeedHi);
            // If the dot also bounced in the frame of its turn, the heading is a reflected one and
            // need not be a whole number any more.
            if (moved) {
                EXPECT_EQ(dot.direction(), std::round(dot.direction()));
            }
            EXPECT_EQ(dot.shift, row.shiftFlips ? -shift : shift);
        } else {
            EXPECT_EQ(dot.shift, shift) << "the drift changes only at a turn";
        }
    }
    // Also protects the access to turns[0] below. Even the slowest drifting dot gets there: a
    // first turn at frame 70 and one every 155 after it make 19 turns by frame 2860.
    ASSERT_GT(turns.size(), 10u);
    EXPECT_GE(turns[0], 20);
    EXPECT_LE(turns[0], 70);
    for (std::size_t i = 1; i < turns.size(); ++i) {
        EXPECT_GE(turns[i] - turns[i - 1], row.laterGapLo);
        EXPECT_LE(turns[i] - turns[i - 1], row.laterGapHi);
    }
    EXPECT_GT(bounces, 0) << "met the walls";
}

TEST(LaserDot, DotsTurnAtRandomAndDriftEveryFrameAlsoAfterABounce) {
    // The narrow range from 40 to 40.0001 pins the first speed to 40 while using the same
    // half-open check as the other rows.
    const DartRow game{"game dot", 40, 40.0001, 30, 60, 5, 25, false};
    const DartRow drift{"drifting dot", 3, 5, 5, 10, 5, 155, true};
    TempDir dir;
    {
        Game g(dir.str());
        g.startIn(game::rmGame3);
        followDot(g, *g.world().first<game::objLaserdotGame>(), game);
    }
    {
        Game g(dir.str(), 11);
        g.startIn(game::rmGame3);
        followDot(g, *g.world().first<game::objLaserdot>(), drift);
    }
}

TEST(LaserDot, TheSilenceAtTheStartLeavesTheClocksMiaow) {
    for (game::RoomId room : {game::rmGame3, game::rmGame3big}) {
        TempDir dir;
        Game game(dir.str());
        // A score left from an earlier game; the check for 0 below shows that the start clears it.
        game.g().current_score3 = 50;
        game.startIn(room);
        game.step();
        EXPECT_TRUE(game.mixer().isPlaying(game.mixer().find("sfxMiauw")));
        EXPECT_EQ(game.g().current_score3, 0);
    }
}

TEST(LaserDot, EveryGameDotWearsTheLookOfItsRoom) {
    struct Case {
        game::RoomId room;
        const char* sprite;
        int frame;
    };
    for (const Case& c :
         {Case{game::rmGame3, "sprLaserdotGame", 1}, Case{game::rmGame3big, "sprLaserdot", 2}}) {
        SCOPED_TRACE(c.sprite);
        TempDir dir;
        Game game(dir.str());
        game.startIn(c.room);
        for (int catches = 0; catches < 3; ++catches) {
            game.step(5);
            const auto* dot = game.world().first<game::objLaserdotGame>();
            ASSERT_NE(dot, nullptr);
            // Aims where the dot is when the touch is judged: the drift has been added by then,
            // the speed has not.
            game.down(0, dot->x, dot->y + dot->shift);
            game.step();
            game.up(0);
            // The catch frame is the flash's first and the new dot comes in its seventh, so seven
            // more steps are one more than needed. The paw is up by then and cannot catch the
            // newcomer.
            game.step(7); // the flash brings the next dot
        }
        // Proves that all three catches landed, without which the count of four dots would mean
        // nothing.
        EXPECT_EQ(game.g().current_score3, 30);
        int dots = 0;
        for (const nlohmann::json& e : game.traceOf("create")) {
            if (e["kind"] != "objLaserdotGame") continue;
            ++dots;
            EXPECT_EQ(e["sprite"], c.sprite);
            EXPECT_EQ(e["image"], c.frame);
        }
        EXPECT_EQ(dots, 4) << "the placed dot and one from each flash";
    }
}

TEST(LaserDot, ACatchScoresTenAndItsFlashBringsOneNewDot) {
    struct Case {
        const char* name;
        bool onTheDriftingDot;
        std::vector<double> paws; // horizontal offsets from the dot
        int points, flashes;
    };
    const Case cases[] = {
        {"one paw", false, {0}, 10, 1},
        {"two paws in one frame", false, {0, 30}, 20, 2},
        {"a paw just inside the square", false, {-63.5}, 10, 1},
        {"a paw on the square's edge", false, {64}, 0, 0},
        {"a paw on a drifting dot", true, {0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Game game(dir.str());
        game.startIn(game::rmGame3);
        game.step(10);
        const rt::Instance* dot = game.world().first<game::objLaserdotGame>();
        // The drift every dot starts with; the game dot keeps it, while a drifting dot flips it at
        // turns and so has to be asked.
        double shift = 2;
        if (c.onTheDriftingDot) {
            const auto* drifting = game.world().first<game::objLaserdot>();
            dot = drifting;
            shift = drifting->shift;
        }
        // All paws go down before the single step, so they land in the same frame; two on one dot
        // score 20 and leave two flashes.
        for (std::size_t k = 0; k < c.paws.size(); ++k)
            game.down(static_cast<int>(k), dot->x + c.paws[k], dot->y + shift);
        game.step();
        for (std::size_t k = 0; k < c.paws.size(); ++k) game.up(static_cast<int>(k));
        EXPECT_EQ(game.g().current_score3, c.points);
        EXPECT_EQ(game.world().count<game::objLightEnd>(), c.flashes);
        EXPECT_EQ(soundsOf(game, "sfxLight"), c.flashes);
        // A catch takes the only game dot away, a miss leaves it. Two paws therefore go from 0
        // dots to 0 + 2 once the flashes end.
        const int before = c.flashes ? 0 : 1;
        EXPECT_EQ(game.world().count<game::objLaserdotGame>(), before);

        // The catch frame is the flash's first: five steps of 0.2 take its
        // alpha to 0 in its sixth, and the new dot comes in its seventh.
        game.step(5);
        EXPECT_EQ(game.world().count<game::objLaserdotGame>(), before) << "the flash still fades";
        EXPECT_EQ(game.world().count<game::objLightEnd>(), c.flashes);
        game.step();
        EXPECT_EQ(game.world().count<game::objLightEnd>(), 0);
        EXPECT_EQ(game.world().count<game::objLaserdotGame>(), before + c.flashes)
            << "in the seventh frame of the flash";
        for (const nlohmann::json& e : game.traceOf("create")) {
            // The dot created in frame 0 is placed by the room; only those brought by a flash must
            // appear in the middle area.
            if (e["kind"] != "objLaserdotGame" || e["frame"] == 0) continue;
            EXPECT_GE(e["x"].get<double>(), 300);
            EXPECT_LE(e["x"].get<double>(), 724);
            EXPECT_GE(e["y"].get<double>(), 300);
            EXPECT_LE(e["y"].get<double>(), 468);
        }
        game.step(60);
        // A later look makes sure that each flash brought its dot once and did not go on making
        // more.
        EXPECT_EQ(game.world().count<game::objLaserdotGame>(), before + c.flashes);
        EXPECT_EQ(soundsOf(game, "sfxLight"), c.flashes) << "a dot itself is silent";
    }
}

// Dots of both kinds and both sizes, flung about at up to 60 pixels per frame
// in every direction, straight along the walls included, never get out.
TEST(LaserDot, DotsNeverLeaveTheWalledRoom) {
    for (game::RoomId room : {game::rmGame3, game::rmGame3big}) {
        TempDir dir;
        Game game(dir.str());
        game.startIn(room);
        // A generator of its own with a fixed seed makes the throws the same in each run.
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> px(100, 924), py(100, 668), speed(0, 60),
            chance(0, 1);
        std::vector<rt::Instance*> dots;
        for (int i = 0; i < 30; ++i) {
            dots.push_back(&game.world().create<game::objLaserdotGame>(px(rng), py(rng)));
            dots.push_back(&game.world().create<game::objLaserdot>(px(rng), py(rng)));
        }
        int escaped = 0;
        for (int f = 0; f < 8000; ++f) {
            for (rt::Instance* d : dots) {
                // Lets about one dot in twenty through per frame, so each keeps a heading for some
                // 20 frames on average, time enough to reach a wall.
                if (chance(rng) > 0.05) continue;
                // Three throws in ten use the top speed outright, which a draw from the range
                // would hardly ever give.
                const double s = chance(rng) < 0.3 ? 60 : speed(rng);
                // Three in ten go in an exact multiple of 45 degrees: a draw of 0.5 gives floor(4)
                // * 45 = 180, straight along or at a wall. The draw stays below 1, so 315 is the
                // largest.
                const double heading =
                    chance(rng) < 0.3 ? 45 * std::floor(chance(rng) * 8) : 360 * chance(rng);
                d->setMotion(heading, s);
            }
            game.step();
            // Checked after every frame, as a dot that slipped out and came back would not show at
            // the end.
            for (const rt::Instance* d : dots) escaped += !insideTheWalls(*d);
        }
        EXPECT_EQ(escaped, 0) << game.world().roomDef().name;
    }
}

class LaserDotMonkey : public ::testing::TestWithParam<game::RoomId> {};

TEST_P(LaserDotMonkey, AnHourOfPawsStaysBoundedAndWalledIn) {
    TempDir dir;
    Game game(dir.str());
    int escaped = 0, dotless = 0;
    const auto run = testing_support::monkeyHour<game::objTable3>(game, GetParam(), 9, [&] {
        for (const auto* d : game.world().all<game::objLaserdotGame>())
            escaped += !insideTheWalls(*d);
        for (const auto* d : game.world().all<game::objLaserdot>()) escaped += !insideTheWalls(*d);
        // Counts frames with neither a game dot nor a flash. The room is compared first, because
        // the run also passes through frames outside the game room, where no dot is expected.
        dotless += game.room() == GetParam() && !game.world().exists<game::objLaserdotGame>() &&
                   !game.world().exists<game::objLightEnd>();
    });
    EXPECT_EQ(escaped, 0);
    EXPECT_EQ(dotless, 0) << "a dot or its flash is always there";
    EXPECT_GT(run.games, 5);
    // Would be exceeded if dots or flashes piled up over the hour.
    EXPECT_LT(run.peakInstances, 80);
    EXPECT_GT(soundsOf(game, "sfxLight"), 10);
}

INSTANTIATE_TEST_SUITE_P(BothRooms, LaserDotMonkey,
                         ::testing::Values(game::rmGame3, game::rmGame3big),
                         testing_support::roomCaseName);

// If each of three paws brought a new dot without a limit, one dot would become 3, then 9, then
// 27. The paws are never lifted, so the growth is tried for the whole 3000 frames.
TEST(LaserDot, PawsRestingInTheMiddleCannotMultiplyTheDots) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame3big);
    // Three paws over the area where new dots appear catch every one of them
    // in its first frame, three flashes each.
    game.down(0, 450, 384);
    game.down(1, 512, 384);
    game.down(2, 574, 384);
    int most = 0;
    for (int f = 0; f < 3000; ++f) {
        game.step();
        // Keeps the highest count of any frame, since the number at the end may be low by chance.
        most = std::max(most, game.world().count<game::objLaserdotGame>());
    }
    EXPECT_LE(most, game::kMostDots);
    // At ten points a catch this is more than 100 catches, enough to show that the limit was put
    // to the test.
    EXPECT_GT(game.g().current_score3, 1000) << "the paws did catch";
}

} // namespace
