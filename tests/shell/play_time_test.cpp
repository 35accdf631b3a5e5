// The play-time setting on the two timed games' menus: three buttons, the
// marker that follows the choice and pulses, and the game length it sets.

#include <gtest/gtest.h>

#include <string>

#include "catgames/game_clock.h"
#include "catgames/results.h"
#include "shell/play_time.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// Follows the play-time choice from a tap on a menu button through the global playtime, which is
// 1, 2 or 3, to the marker's place and the length of the next game. Tap positions for these
// buttons are read from the instances, so the tests follow the layout. Clicks are counted over the
// game's whole trace, so a caller has to compare the result with a running total and not with 1.
int clicks(Game& game) {
    int n = 0;
    for (const nlohmann::json& s : game.traceOf("sound"))
        n += s["action"] == "play" && s["sound"] == "sfxClick";
    return n;
}

// Dereferences the first instance unchecked, so the current room must hold such a button. The
// reference must not be used after that button is gone.
template <class Button> const Button& button(Game& game) {
    return *game.world().first<Button>();
}

TEST(PlayTime, TheButtonsSetTheLengthAndTheMarkerFollowsInTheSameFrame) {
    for (const game::RoomId menu : {game::rmGame1menu, game::rmGame3menu}) {
        SCOPED_TRACE(game::roomTable()[menu].name);
        TempDir dir;
        Game game(dir.str());
        game.startIn(menu);
        game.step();
        const game::objSelectSmall& marker = *game.world().first<game::objSelectSmall>();
        // Only x may follow the choice; y is kept to show that the marker stays in its row.
        const double markerY = marker.y;
        EXPECT_EQ(game.g().playtime, 2);
        EXPECT_EQ(marker.x, button<game::objPlayTime2>(game).x);

        const struct {
            double x, y;
            double playtime;
            double markerX;
        } taps[] = {
            {button<game::objPlayTime3>(game).x, button<game::objPlayTime3>(game).y, 3,
             button<game::objPlayTime3>(game).x},
            {button<game::objPlayTime3>(game).x, button<game::objPlayTime3>(game).y, 3,
             button<game::objPlayTime3>(game).x}, // the chosen one again: only a click
            {button<game::objPlayTime>(game).x, button<game::objPlayTime>(game).y, 1,
             button<game::objPlayTime>(game).x},
            {button<game::objPlayTime2>(game).x, button<game::objPlayTime2>(game).y, 2,
             button<game::objPlayTime2>(game).x},
        };
        int n = 0;
        for (const auto& t : taps) {
            game.tap(t.x, t.y);
            EXPECT_EQ(game.room(), menu) << "a play-time button leads nowhere";
            EXPECT_EQ(game.g().playtime, t.playtime);
            EXPECT_EQ(marker.x, t.markerX) << "in the frame of the tap";
            EXPECT_EQ(marker.y, markerY);
            // The total must rise by exactly one for each tap, which catches a missing click as
            // well as a doubled one, also when the choice does not change.
            EXPECT_EQ(clicks(game), ++n);
        }
        // Images 0, 1 and 2 belong to playtime 1, 2 and 3.
        EXPECT_EQ(button<game::objPlayTime>(game).frame(), 0);
        EXPECT_EQ(button<game::objPlayTime2>(game).frame(), 1);
        EXPECT_EQ(button<game::objPlayTime3>(game).frame(), 2);
    }
}

TEST(PlayTime, AnyOtherFrameLeavesTheChoiceAndAMissingButtonLeavesTheMarker) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame1menu);
    game.step();
    game::objPlayTime3& ten = *game.world().first<game::objPlayTime3>();
    const double tenX = ten.x, tenY = ten.y;
    // The value comes from the image shown, not from the button's type: image 1 means playtime 2,
    // so this button must not set its usual 3.
    ten.imageIndex = 1; // shows five minutes: it sets five minutes
    game.tap(tenX, tenY);
    EXPECT_EQ(game.g().playtime, 2);

    // Set directly, without a tap, to show that the marker follows the value itself.
    game.g().playtime = 3;
    game.step();
    game::objSelectSmall& marker = *game.world().first<game::objSelectSmall>();
    EXPECT_EQ(marker.x, tenX);
    ten.destroy();
    // Choice 1 is about to lose its button too, so the marker has nowhere to go and must keep its
    // last x.
    game.g().playtime = 1;
    game.world().first<game::objPlayTime>()->destroy();
    game.step(3);
    EXPECT_EQ(marker.x, tenX);
}

TEST(PlayTime, TheMarkerPulsesWithoutAPause) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame3menu);
    const game::objSelectSmall& marker = *game.world().first<game::objSelectSmall>();
    // 10 frames growing from the room's start, then 15 shrinking and 15
    // growing in turn. Each new pulse takes over in the last frame of the one
    // before, so the first frame of a phase is left out of the direction check.
    double before = marker.xscale;
    for (long f = 1; f <= 300; ++f) {
        game.step();
        const double now = marker.xscale;
        EXPECT_EQ(marker.yscale, now);
        EXPECT_GE(now, 1.0);
        EXPECT_LE(now, 1.1);
        EXPECT_LE(game.world().tweenCount(), 1) << "a new pulse replaces the running one";
        // New phases begin at frames 10, 25, 40 and so on.
        const bool phaseStart = f == 10 || (f > 10 && (f - 10) % 15 == 0);
        // Integer division numbers the phases after the first: frame 20 gives 10 / 15 = 0, even,
        // so shrinking; frame 30 gives 20 / 15 = 1, odd, so growing.
        const bool growing = f < 10 || ((f - 10) / 15) % 2 == 1;
        if (!phaseStart) {
            EXPECT_EQ(now > before, growing) << "frame " << f;
        }
        before = now;
    }
}

TEST(PlayTime, TheNextMouseChaseLastsTheChosenTime) {
    TempDir dir;
    // The text trace is switched on because the clock is checked through the text it draws.
    Game game(dir.str(), 7, /*textTrace=*/true);
    game.startIn(game::rmGame1menu);
    game.step();
    const game::objPlayTime3& ten = button<game::objPlayTime3>(game);
    game.tap(ten.x, ten.y);
    game.tap(694, 400); // grey mice
    ASSERT_EQ(game.room(), game::rmGame1);
    game.step();
    bool tenMinutes = false;
    for (const nlohmann::json& t : game.traceOf("text")) tenMinutes |= t["text"] == "Time: 10:00";
    EXPECT_TRUE(tenMinutes);
    // Ten minutes are 600 seconds of 30 frames, 18000 in all. One frame was stepped above and
    // 17998 follow, so the table must still be absent at 17999 and appear with the next step.
    game.step(600 * 30 - 2);
    EXPECT_FALSE(game.world().exists<game::objTable>());
    game.step();
    EXPECT_TRUE(game.world().exists<game::objTable>());
}

} // namespace
