// On a desktop, Escape held for one second leaves a cat game or a party
// match as their two-finger exits do; a shorter press, or Escape anywhere
// else, does nothing.

#include <gtest/gtest.h>

#include "shell/rooms.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// Only queues the event, so a game.step() has to follow before the room can react to it.
void escape(Game& game, bool down) {
    const int key = static_cast<int>(rt::Key::Escape);
    game.world().input().queue({down ? rt::RawEvent::KeyDown : rt::RawEvent::KeyUp, key, 0, 0});
}

TEST(EscapeExit, HeldForASecondLeavesACatGameOrAPartyMatch) {
    struct Case {
        game::RoomId room;
        // Frames stepped with the key down. Thirty make the full second, so the rows with 29 stop
        // one frame short.
        int heldFrames;
        bool leaves;
    };
    // The 60-frame rows hold for twice the needed time, so there it is the room, not the length of
    // the press, that prevents leaving.
    const Case cases[] = {
        {game::rmGame1, 30, true},      {game::rmGame2, 30, true},
        {game::rmGame3, 30, true},      {game::rmGame3big, 30, true},
        {game::rmGame1, 15, false},     {game::rmGame3, 29, false},
        {game::rmGame1menu, 60, false}, {game::rmGame4lvl1, 60, false},
        {game::rmFootball, 30, true},   {game::rmHandGrab, 30, true},
        {game::rmFootball, 15, false},  {game::rmHandGrab, 15, false},
        {game::rmFootball, 29, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(game::kRoomNames[c.room]) + ", " + std::to_string(c.heldFrames));
        TempDir dir;
        Game game(dir.str());
        game.startIn(c.room);
        game.step(5);
        escape(game, true);
        // Stops one frame early to pin the exact moment: with 30, the room must be unchanged after
        // 29 steps and left on the 30th.
        game.step(c.heldFrames - 1);
        EXPECT_EQ(game.room(), c.room) << "not before the last held frame";
        game.step();
        EXPECT_EQ(game.room(), c.leaves ? game::rmSelect : c.room);
        escape(game, false);
        game.step(60);
        if (!c.leaves) {
            EXPECT_EQ(game.room(), c.room) << "letting go does nothing either";
        }
    }
}

TEST(EscapeExit, TwoShortPressesDoNotAddUp) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame1);
    // Each press is under 30 frames but together they make 40, so a hold count that survived the
    // release would leave during the second press.
    for (int press = 0; press < 2; ++press) {
        escape(game, true);
        game.step(20);
        escape(game, false);
        game.step(2);
    }
    EXPECT_EQ(game.room(), game::rmGame1);
}

} // namespace
