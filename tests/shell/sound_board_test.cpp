// The sound board: one button sounds at a time, and a button is grey exactly
// while its own sound plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "shell/sound_board.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// What each button should sound, as the board's players hear it.
struct Expected {
    const char* kind;
    std::vector<std::string> sounds; // the first one decides the grey
    bool loops;
};
// The row number is the button's number in every test, and the priorities array further down
// follows the same order. Row 0 is the only one that loops and the only one with two sounds.
const Expected kExpected[] = {
    {"objSound", {"musicForcats", "sfxCatPurr"}, true},
    {"objSound1", {"sfxCatPurr2"}, false},
    {"objSound2", {"sfxCatcall"}, false},
    {"objSound3", {"sfxWhistle"}, false},
    {"objSound4", {"sfxKittenpurr"}, false},
    {"objSound5", {"sfxMouseSoundLong"}, false},
};
// Every sound named in the table above; one left out here would never be checked for silence after
// a tap.
const char* kEverySound[] = {"musicForcats", "sfxCatPurr",    "sfxCatPurr2",      "sfxCatcall",
                             "sfxWhistle",   "sfxKittenpurr", "sfxMouseSoundLong"};
const rt::Color kGrey{128, 128, 128};

class Board {
  public:
    explicit Board(const std::string& dir) : game(dir) {
        game.startIn(game::rmSoundMenu);
        game.step();
    }
    // Searches the instances afresh on each call and returns the first of that kind. A missing
    // button throws, so the test fails with the kind's name instead of using a null.
    rt::Instance& button(int i) {
        for (rt::Instance* in : game.world().instances())
            if (in->kindName() == kExpected[i].kind) return *in;
        throw std::runtime_error(std::string("no ") + kExpected[i].kind);
    }
    // Runs two frames, the press and then the release, so the tap's event has run when this
    // returns.
    void tap(int i) { game.tap(button(i).x, button(i).y); }
    bool playing(const std::string& sound) { return game.world().sound().isPlaying(sound); }
    Game game;
};

TEST(SoundBoard, ATapSilencesTheBoardAndGreysOnlyItsOwnButton) {
    // All 36 ordered pairs, including a button followed by itself. Each pair gets a new folder and
    // game, so no sound or tint carries over.
    for (int first = 0; first < 6; ++first)
        for (int second = 0; second < 6; ++second) {
            TempDir dir;
            Board board(dir.str());
            for (int i = 0; i < 6; ++i) ASSERT_EQ(board.button(i).tint, rt::kWhite);
            board.tap(first);
            board.game.step(3);
            board.tap(second);
            const std::string label =
                std::string(kExpected[first].kind) + " then " + kExpected[second].kind;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(board.button(i).tint, i == second ? kGrey : rt::kWhite)
                    << label << ": " << kExpected[i].kind;
            const auto& mine = kExpected[second].sounds;
            for (const char* s : kEverySound)
                EXPECT_EQ(board.playing(s), std::find(mine.begin(), mine.end(), s) != mine.end())
                    << label << ": " << s;
            // A second tap on the same button starts it again: still one copy.
            EXPECT_EQ(board.game.mixer().voicesInUse(), static_cast<int>(mine.size())) << label;
        }
}

TEST(SoundBoard, EachButtonPlaysItsSoundsAfterStoppingAll) {
    TempDir dir;
    Board board(dir.str());
    const int priorities[] = {2, 2, 2, 1, 2, 1};
    for (int i = 0; i < 6; ++i) {
        // The trace only grows, so its length before the tap is the index of the first new entry.
        // Button 0 must add three (stop_all, musicForcats, sfxCatPurr), the others two.
        const std::size_t before = board.game.traceOf("sound").size();
        board.tap(i);
        const auto sounds = board.game.traceOf("sound");
        ASSERT_EQ(sounds.size() - before, 1 + kExpected[i].sounds.size()) << kExpected[i].kind;
        EXPECT_EQ(sounds[before]["action"], "stop_all");
        for (std::size_t k = 0; k < kExpected[i].sounds.size(); ++k) {
            const auto& play = sounds[before + 1 + k];
            EXPECT_EQ(play["action"], "play");
            EXPECT_EQ(play.value("sound", ""), kExpected[i].sounds[k]);
            // The fallback is the opposite of the expected value, so an entry without a loop field
            // fails.
            EXPECT_EQ(play.value("loop", !kExpected[i].loops), kExpected[i].loops);
            EXPECT_EQ(play.value("priority", -1), priorities[i]) << kExpected[i].kind;
        }
    }
}

TEST(SoundBoard, AOneShotButtonTurnsWhiteWhenItsSoundEnds) {
    // Row 0 is left out because its sounds loop and have no end to wait for.
    for (int i = 1; i < 6; ++i) {
        TempDir dir;
        Board board(dir.str());
        board.tap(i);
        int grey = 1; // the tap's own frame
        // Each step adds one only if the button is still grey afterwards: white after the third
        // step gives 1 + 1 + 1 + 0 = 3. The limit of 1000 ends the loop if the button never turns
        // white.
        while (board.button(i).tint == kGrey && grey < 1000) {
            board.game.step();
            grey += board.button(i).tint == kGrey;
        }
        const content::SoundRecipe* r = content::findSound(kExpected[i].sounds[0]);
        ASSERT_NE(r, nullptr);
        // The sound's length in frames, give or take one: 2 seconds at 30 frames a second would
        // accept 59 to 61.
        EXPECT_NEAR(grey, r->seconds * board.game.world().roomSpeed(), 1) << kExpected[i].kind;
        EXPECT_FALSE(board.playing(kExpected[i].sounds[0]));
    }
}

TEST(SoundBoard, TheMusicAndThePurrLoopTogetherUntilTheNextTap) {
    TempDir dir;
    Board board(dir.str());
    board.tap(0);
    board.game.step(30 * 60); // a minute: both have looped many times
    EXPECT_TRUE(board.playing("musicForcats"));
    EXPECT_TRUE(board.playing("sfxCatPurr"));
    EXPECT_EQ(board.button(0).tint, kGrey);
    board.tap(3);
    EXPECT_FALSE(board.playing("musicForcats"));
    EXPECT_FALSE(board.playing("sfxCatPurr"));
    EXPECT_EQ(board.button(0).tint, rt::kWhite);
    EXPECT_EQ(board.button(3).tint, kGrey);
}

} // namespace
