// Bad saved data never stops the game; a failed save says so once.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::savedValue;
using testing_support::TempDir;

// Puts damaged, unusable or unrelated data in the save folder before a game is launched, then
// checks what the launch makes of it. Preparation has to come before the Game is built, so that
// the launch meets the bad data. The counter is read back from disk with savedValue; where nothing
// can be saved, the captured error output is checked instead.
struct BadSave {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> prepare;
    double counterAfter; // what the launch counter holds afterwards; NAN when it cannot be saved
};

void writeFile(const std::filesystem::path& p, const std::string& text) {
    // Binary mode keeps the bytes as given, with no newline translation.
    std::ofstream f(p, std::ios::binary);
    f << text;
}

TEST(SavedData, BadGameIniNeverStopsTheGame) {
    // A counter that cannot be read counts as 0, so the launch leaves 1. A negative one is still a
    // number and goes up by one, from -3 to -2.
    const BadSave cases[] = {
        {"random bytes",
         [](const auto& d) {
             // The fixed seed gives the same junk on every run, so a failure can be repeated.
             std::mt19937 r(3);
             std::string junk;
             for (int i = 0; i < 5000; ++i) junk += static_cast<char>(r() & 0xff);
             writeFile(d / "game.ini", junk);
         },
         1},
        {"empty file", [](const auto& d) { writeFile(d / "game.ini", ""); }, 1},
        {"not a number", [](const auto& d) { writeFile(d / "game.ini", "[rating]\nrating=abc\n"); },
         1},
        {"out of range",
         [](const auto& d) { writeFile(d / "game.ini", "[rating]\nrating=1e999\n"); }, 1},
        {"negative", [](const auto& d) { writeFile(d / "game.ini", "[rating]\nrating=-3\n"); }, -2},
        {"a folder in its place",
         [](const auto& d) { std::filesystem::create_directories(d / "game.ini"); }, NAN},
    };
    for (const BadSave& c : cases) {
        TempDir dir;
        c.prepare(dir.path());
        testing::internal::CaptureStderr();
        {
            // The inner block ends the game before its error output is collected and the file is
            // read.
            Game game(dir.str());
            game.launch();
            game.step(95);
            EXPECT_EQ(game.room(), game::rmSelect) << c.name;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // NAN equals nothing, not even itself, so it needs isnan.
        if (std::isnan(c.counterAfter)) {
            EXPECT_NE(err.find("could not save"), std::string::npos) << c.name << ": " << err;
        } else {
            EXPECT_EQ(savedValue(dir.str(), "game.ini", "rating", "rating"), c.counterAfter)
                << c.name;
        }
    }
}

TEST(SavedData, AnUnwritableSaveFolderWarnsOnceAndPlaysOn) {
    TempDir dir;
    // A plain file as the parent makes the save folder impossible to create, whatever rights the
    // test runs with.
    writeFile(dir.path() / "not-a-folder", "x");
    const std::string saveDir = (dir.path() / "not-a-folder" / "save").string();
    testing::internal::CaptureStderr();
    for (int launch = 0; launch < 2; ++launch) {
        Game game(saveDir);
        game.launch();
        game.step(95);
        EXPECT_EQ(game.room(), game::rmSelect);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // One clear line per launch, naming the file.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("game.ini"), std::string::npos) << err;
}

TEST(SavedData, OtherKeysOfTheFileSurviveTheLaunchCounter) {
    TempDir dir;
    writeFile(dir.path() / "game.ini", "[scoring]\nhighscore=120\n[rating]\nrating=3\ndone=1\n");
    Game game(dir.str());
    game.launch();
    // Read straight after launch, without a step, so the new counter must already be on disk.
    EXPECT_EQ(savedValue(dir.str(), "game.ini", "scoring", "highscore"), 120);
    EXPECT_EQ(savedValue(dir.str(), "game.ini", "rating", "done"), 1);
    EXPECT_EQ(savedValue(dir.str(), "game.ini", "rating", "rating"), 4);
}

} // namespace
