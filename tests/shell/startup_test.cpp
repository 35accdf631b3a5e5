// Start-up: the intro's timeline, the ad service, the launch counter.

#include <gtest/gtest.h>

#include "shell/startup.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::savedValue;
using testing_support::TempDir;

TEST(Startup, FirstLaunchTimeline) {
    TempDir dir;
    Game game(dir.str());
    game.launch();
    game.step(120);
    const auto rooms = game.traceOf("room");
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0]["room"], "rmIntro");
    EXPECT_EQ(rooms[0]["frame"], 0);
    EXPECT_EQ(rooms[1]["room"], "rmSelect");
    EXPECT_EQ(rooms[1]["frame"], 90);

    const auto ads = game.traceOf("ad");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["action"], "init");
    EXPECT_EQ(ads[0].value("test", true), false);
    EXPECT_EQ(ads[0]["frame"], 0);

    // The checks sit inside the loop, so without this flag the test would pass when the sound is
    // never played.
    bool miaow = false;
    for (const auto& s : game.traceOf("sound"))
        if (s["action"] == "play" && s.value("sound", "") == "sfxMiauw") {
            EXPECT_EQ(s["frame"], 30);
            EXPECT_EQ(s["loop"], false);
            miaow = true;
        }
    EXPECT_TRUE(miaow);

    const auto writes = game.traceOf("ini");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["file"], "game.ini");
    EXPECT_EQ(writes[0]["section"], "rating");
    EXPECT_EQ(writes[0]["key"], "rating");
    EXPECT_EQ(writes[0]["value"], 1);
    EXPECT_EQ(game.g().playtime, 2);
    EXPECT_EQ(game.g().rate, 0);
}

TEST(Startup, EveryEighthLaunchMakesTheRatingDue) {
    TempDir dir;
    // The launches share one folder, so the counter carries over through game.ini. Launch 7 saves
    // 7, launch 8 saves 0 and sets rate to 1, launch 9 saves 1 with rate back at 0, and launch 16
    // wraps again.
    for (int launch = 1; launch <= 17; ++launch) {
        Game game(dir.str());
        game.launch();
        const double want = launch % 8 == 0 ? 0 : launch % 8;
        // No frame has been stepped yet, so the count must reach the disk during launch() itself.
        EXPECT_EQ(savedValue(dir.str(), "game.ini", "rating", "rating"), want)
            << "launch " << launch;
        EXPECT_EQ(game.g().rate, launch % 8 == 0 ? 1 : 0) << "launch " << launch;
        EXPECT_EQ(game.g().rating, want);
    }
}

TEST(Startup, ACounterWrittenByHandAboveSevenWraps) {
    // 7 counts up to 8 and wraps. 20 tells a reset from a remainder: 21 % 8 would be 5, but 0 is
    // expected.
    for (const char* stored : {"7", "20"}) {
        TempDir dir;
        {
            // The inner block closes the stream, so the text is on disk before the game reads it.
            std::ofstream f(dir.path() / "game.ini");
            f << "[rating]\nrating=" << stored << "\n";
        }
        Game game(dir.str());
        game.launch();
        EXPECT_EQ(savedValue(dir.str(), "game.ini", "rating", "rating"), 0) << stored;
        EXPECT_EQ(game.g().rate, 1) << stored;
    }
}

TEST(Startup, IntroDropsToTheMiddleAndLeavesAfterNinetyFrames) {
    struct Case {
        double startY, restY;
    };
    // Starts at 0 and -150 both come to rest at 390, while 384 and 500 stay where they were
    // placed.
    for (const Case c : {Case{0, 390}, Case{384, 384}, Case{500, 500}, Case{-150, 390}}) {
        TempDir dir;
        Game game(dir.str());
        game.startIn(game::rmCatParty);
        auto& intro = game.world().create<game::objIntro>(512, c.startY);
        const long created = game.world().frame();
        // The steps add up as 59 + 1 + 29 + 1 = 90: at rest by 59, moving left at 60, still in the
        // room at 89, in rmSelect at 90.
        game.step(59);
        EXPECT_EQ(intro.y, c.restY) << "placed at " << c.startY;
        EXPECT_EQ(intro.x, 512);
        game.step(1);
        EXPECT_EQ(intro.hspeed(), -60);
        game.step(29);
        EXPECT_EQ(game.room(), game::rmCatParty);
        game.step(1);
        EXPECT_EQ(game.room(), game::rmSelect);
        EXPECT_EQ(game.world().frame() - created, 90);
    }
}

TEST(Startup, AdBreakAsksForOneVideoAndChangesNothingElse) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmCatParty);
    game.world().create<game::objBanner>(100, 100);
    game.world().create<game::objBanner>(100, 100);
    // Read before any frame is stepped: each of the two banners asks for its one video as it is
    // created.
    EXPECT_EQ(game.world().ads().shown(), (std::vector<std::string>{"video", "video"}));
    game.step(5);
    EXPECT_EQ(game.room(), game::rmCatParty);
}

} // namespace
