// The rating prompt: inert on ordinary launches, travelling on every eighth,
// opening the store page on a tap and thanking the user ever after.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/ini_store.h"
#include "runtime/path.h"
#include "shell/rating.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::savedValue;
using testing_support::TempDir;

constexpr const char* kStore = "https://example.com/store/pawplay-test";

// Launches the game and steps into the select screen's first frame (the
// intro leaves for it at frame 90).
game::objRate& launchToSelect(Game& game) {
    game.launch();
    game.g().settings.storeUrl = kStore;
    game.step(91);
    EXPECT_EQ(game.room(), game::rmSelect);
    game::objRate* rate = game.world().first<game::objRate>();
    EXPECT_NE(rate, nullptr);
    return *rate;
}

// The counter as it stands before a due launch.
void makeNextLaunchDue(const TempDir& dir) {
    rt::IniStorage ini(dir.path());
    ini.open("game.ini");
    ini.write("rating", "rating", 7);
    ini.close();
}

int urlsOpened(Game& game) {
    int n = 0;
    for (const auto& e : game.traceOf("url")) n += e["url"] == kStore;
    return n;
}

TEST(Rating, OnlyTheEighthLaunchSendsThePromptAcross) {
    TempDir dir;
    for (int launch = 1; launch <= 7; ++launch) {
        Game game(dir.str());
        game::objRate& rate = launchToSelect(game);
        EXPECT_EQ(rate.click, 0) << "launch " << launch;
        game.step(400);
        ASSERT_TRUE(game.world().exists<game::objRate>());
        EXPECT_EQ(rate.path(), nullptr);
        EXPECT_EQ(rate.x, rate.xstart);
        // Even where a finger can reach it, the inert prompt ignores a tap.
        rate.x = 512;
        rate.y = 70;
        game.tap(512, 70);
        EXPECT_EQ(urlsOpened(game), 0) << "launch " << launch;
        EXPECT_EQ(savedValue(dir.str(), "game.ini", "rating", "done", 0), 0);
    }

    Game game(dir.str());
    game::objRate& rate = launchToSelect(game);
    EXPECT_EQ(rate.click, 1);
    EXPECT_EQ(rate.sprite->name, "sprRate");
    const double placedX = rate.x;
    game.step(8); // the tenth frame of the room is the last one it waits
    EXPECT_EQ(rate.x, placedX) << "waits 10 frames";
    game.step();
    ASSERT_NE(rate.path(), nullptr);
    EXPECT_EQ(rate.path()->name(), "pathRate");
    const double length = rate.path()->length();
    double lastX = rate.x;
    long travelled = 1;
    while (game.world().exists<game::objRate>() && travelled < 100000) {
        game.step();
        if (game.world().exists<game::objRate>()) {
            EXPECT_NEAR(std::abs(rate.x - lastX), 1, 1e-6) << "1 pixel a frame";
            lastX = rate.x;
        }
        ++travelled;
    }
    EXPECT_NEAR(travelled, length, 2) << "gone at the path's end";
}

TEST(Rating, ATapOnTheTravellingPromptOpensTheStorePageEveryTime) {
    TempDir dir;
    makeNextLaunchDue(dir);
    Game game(dir.str());
    game::objRate& rate = launchToSelect(game);
    game.step(400); // well on screen
    ASSERT_GT(rate.x, 0);
    ASSERT_LT(rate.x, rt::kCanvasWidth);
    for (int taps = 1; taps <= 3; ++taps) {
        game.tap(rate.x, rate.y);
        EXPECT_EQ(urlsOpened(game), taps);
        EXPECT_EQ(savedValue(dir.str(), "game.ini", "rating", "done", 0), 1);
        ASSERT_TRUE(game.world().exists<game::objRate>()) << "a tap does not end the prompt";
        EXPECT_NE(rate.path(), nullptr);
    }
    int doneWrites = 0;
    for (const auto& e : game.traceOf("ini"))
        doneWrites += e["key"] == "done" && e["value"] == 1 && e["file"] == "game.ini";
    EXPECT_EQ(doneWrites, 3);
}

TEST(Rating, AfterAVisitToTheStoreThePromptShowsItsSecondLook) {
    TempDir dir;
    makeNextLaunchDue(dir);
    {
        Game game(dir.str());
        game::objRate& rate = launchToSelect(game);
        game.step(400);
        game.tap(rate.x, rate.y);
        ASSERT_EQ(urlsOpened(game), 1);
    }
    {
        Game game(dir.str()); // an ordinary launch
        EXPECT_EQ(launchToSelect(game).sprite->name, "sprRate1");
    }
    makeNextLaunchDue(dir);
    Game game(dir.str());
    game::objRate& rate = launchToSelect(game);
    EXPECT_EQ(rate.sprite->name, "sprRate1");
    EXPECT_EQ(rate.imageSpeed, 0.1);
    game.step(400);
    EXPECT_NE(rate.path(), nullptr) << "it still travels";
    game.tap(rate.x, rate.y);
    EXPECT_EQ(urlsOpened(game), 1) << "and still opens the page";
}

} // namespace
