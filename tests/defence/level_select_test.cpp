// The level select: which levels are open, what a tap on each does, and the
// sound rule when the screen comes up.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "defence/level_select.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller goes on to build its Game. A level.ini already there is overwritten.
void writeLevels(const TempDir& dir, const std::string& text) {
    std::ofstream(dir.path() / "level.ini") << text;
}

// N counts from zero, so button<0> is level 1's. The result of first() is dereferenced unchecked:
// call this only while the level select is the running room.
template <int N> const game::LevelButton<N>& button(Game& game) {
    return *game.world().first<game::LevelButton<N>>();
}

std::vector<int> frames(Game& game) {
    return {button<0>(game).frame(), button<1>(game).frame(), button<2>(game).frame(),
            button<3>(game).frame(), button<4>(game).frame()};
}

TEST(LevelSelect, EachButtonReadsItsOwnKey) {
    struct Case {
        const char* name;
        const char* file; // null: no level.ini at all
        std::vector<int> frames;
    };
    // An open button shows the frame of its own index; a locked one shows 5, or 6 for the last.
    // With only lvl4 set, button 3 shows 3 and the rest stay locked, giving {0, 5, 5, 3, 6}. Level
    // 1 has no key here and is open in every case.
    const Case cases[] = {
        {"a fresh installation", nullptr, {0, 5, 5, 5, 6}},
        {"no buttons section", "[other]\nlvl2 = 1\n", {0, 5, 5, 5, 6}},
        {"all open", "[buttons]\nlvl2=1\nlvl3=1\nlvl4=1\nlvl5=1\n", {0, 1, 2, 3, 4}},
        {"only level 4's key", "[buttons]\nlvl4 = 1\n", {0, 5, 5, 3, 6}},
        {"any value above 0 opens", "[buttons]\nlvl2 = 0.5\nlvl5 = 20\n", {0, 1, 5, 5, 4}},
        {"0 and below stay locked",
         "[buttons]\nlvl2 = 0\nlvl3 = -1\nlvl4 = abc\n",
         {0, 5, 5, 5, 6}},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps one case's keys out of the next.
        TempDir dir;
        if (c.file) writeLevels(dir, c.file);
        Game game(dir.str());
        game.startIn(game::rmGame4Select);
        EXPECT_EQ(frames(game), c.frames) << c.name;
    }
}

TEST(LevelSelect, OpenButtonsLeadToTheirLevelAndLockedOnesDoNothing) {
    struct Case {
        const char* file;
        int button;
        game::RoomId to; // rmGame4Select: nothing happens
    };
    // Buttons count from zero while keys count from one, so lvl2 goes with button 1. The last case
    // opens level 5 and taps level 4, which must stay locked: a later key opens no earlier level.
    const Case cases[] = {
        {"", 0, game::rmGame4lvl1},
        {"", 1, game::rmGame4Select},
        {"", 4, game::rmGame4Select},
        {"[buttons]\nlvl2=1\n", 1, game::rmGame4lvl2},
        {"[buttons]\nlvl3=1\n", 2, game::rmGame4lvl3},
        {"[buttons]\nlvl4=1\n", 3, game::rmGame4lvl4},
        {"[buttons]\nlvl5=1\n", 4, game::rmGame4lvl5},
        {"[buttons]\nlvl5=1\n", 3, game::rmGame4Select},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeLevels(dir, c.file);
        Game game(dir.str());
        game.startIn(game::rmGame4Select);
        game.step();
        // Each button is a type of its own, so pointers to the common base let the case's index
        // pick one at run time.
        const rt::Instance* buttons[] = {&button<0>(game), &button<1>(game), &button<2>(game),
                                         &button<3>(game), &button<4>(game)};
        // Copied before the tap, so that no button is read after the room may have changed.
        const double bx = buttons[c.button]->x, by = buttons[c.button]->y;
        const std::size_t soundsBefore = game.traceOf("sound").size();
        game.tap(bx, by);
        EXPECT_EQ(game.room(), c.to) << "button " << c.button + 1 << " with " << c.file;
        if (c.to == game::rmGame4Select) {
            EXPECT_EQ(game.traceOf("sound").size(), soundsBefore) << "a locked button is silent";
        }
    }
}

TEST(LevelSelect, EnteringStopsEverySoundUnlessTheLoseSoundPlaysOut) {
    for (const bool losing : {false, true}) {
        TempDir dir;
        Game game(dir.str());
        game.startIn(game::rmSelect);
        game.step(2);
        if (losing) game.world().sound().play("sfxLose");
        // Counted after the lose sound starts, so that its own trace entry is not taken for one
        // made on entering.
        const std::size_t soundsBefore = game.traceOf("sound").size();
        game.world().goTo(game::rmGame4Select);
        game.step();
        const auto sounds = game.traceOf("sound");
        if (losing) {
            EXPECT_EQ(sounds.size(), soundsBefore) << "nothing stopped";
            EXPECT_TRUE(game.world().sound().isPlaying("sfxSelectSong"));
            EXPECT_TRUE(game.world().sound().isPlaying("sfxLose"));
        } else {
            // Exactly one new entry is wanted, a single stop_all rather than a stop for each
            // sound. The assertion also guards back() against an empty trace.
            ASSERT_EQ(sounds.size(), soundsBefore + 1);
            EXPECT_EQ(sounds.back()["action"], "stop_all");
            EXPECT_FALSE(game.world().sound().isPlaying("sfxSelectSong"));
        }
    }
}

} // namespace
