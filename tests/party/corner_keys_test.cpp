// The seats: which corner buttons stand for each player count, their held
// look, one key whether a finger or a keyboard holds it, the reach of each
// key's square, quick taps, exactly four keys however often a room starts,
// and the score readouts.

#include <gtest/gtest.h>

#include <string>

#include "party/corner_keys.h"
#include "party/party_support.h"

namespace {

using namespace testing_support;

// Each row starts its own game in its own folder and compares the live instances of the four
// button types with the expected counts, so nothing left by one player count can satisfy the next.
TEST(CornerKeys, ButtonsStandForThePlayersWhoPlay) {
    struct Case {
        game::RoomId room;
        int players;
        // Entry i is the expected number of instances of the button type for player i + 1.
        int buttons[4];
    };
    // The third seat is not the third button: with three players in rmHandGrab the row is 1, 1, 0,
    // 1, so butPlayer4 joins the first two and butPlayer3 appears only with four.
    const Case cases[] = {
        {game::rmHandGrab, 2, {1, 1, 0, 0}}, {game::rmHandGrab, 3, {1, 1, 0, 1}},
        {game::rmHandGrab, 4, {1, 1, 1, 1}}, {game::rmFootball, 2, {1, 1, 0, 0}},
        {game::rmFootball, 4, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Game game(dir.str());
        startParty(game, c.room, c.players);
        rt::World& w = game.world();
        const int counts[4] = {w.count<game::butPlayer1>(), w.count<game::butPlayer2>(),
                               w.count<game::butPlayer3>(), w.count<game::butPlayer4>()};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(counts[i], c.buttons[i])
                << game::kRoomNames[c.room] << ", " << c.players << " players, button " << i + 1;
        // With four players the same two button types wear different sprites by room: the names
        // end in F in rmFootball, while butPlayer3 keeps the plain one in rmHandGrab.
        if (c.players == 4 && c.room == game::rmFootball) {
            EXPECT_EQ(w.first<game::butPlayer3>()->sprite->name, "sprPlayer3F");
            EXPECT_EQ(w.first<game::butPlayer4>()->sprite->name, "sprPlayer4F");
        }
        if (c.players == 4 && c.room == game::rmHandGrab) {
            EXPECT_EQ(w.first<game::butPlayer3>()->sprite->name, "sprPlayer3");
        }
    }
}

// The finger takes the key first, the keyboard joins, the finger leaves, then the keyboard leaves.
// Only the first hold may count as a press and only the last letting go as a release; the button's
// frame is 1 while held and 0 once free.
TEST(CornerKeys, AFingerOrAKeyHoldsTheSameKeyAndEitherKeepsItHeld) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmHandGrab, 4);
    rt::Input& in = game.world().input();
    const auto* button = game.world().first<game::butPlayer4>();
    game.down(1, 900, 700); // player 4's corner
    game.step();
    EXPECT_TRUE(in.keyPressed(rt::Key::P));
    EXPECT_EQ(button->frame(), 1);
    // The finger is still down here, so the key gains a second holder without a new press.
    key(game, rt::Key::P, true);
    game.step();
    EXPECT_TRUE(in.keyHeld(rt::Key::P));
    EXPECT_FALSE(in.keyPressed(rt::Key::P)) << "pressed only in its first frame";
    game.up(1);
    game.step();
    EXPECT_TRUE(in.keyHeld(rt::Key::P));
    EXPECT_FALSE(in.keyReleased(rt::Key::P)) << "the keyboard still holds it";
    key(game, rt::Key::P, false);
    game.step();
    EXPECT_TRUE(in.keyReleased(rt::Key::P));
    EXPECT_EQ(button->frame(), 0);
    // A finger just outside the square holds nothing.
    game.down(2, 780, 700);
    // The square of P begins at x = 784, so x = 780 misses it by 4 while y = 700 is well within
    // its 528 to 768.
    game.step();
    EXPECT_FALSE(in.keyHeld(rt::Key::P));
}

// Both ends of a square's range count: U spans x from 0 to 0 + 240, so 240 holds it and 240.5 does
// not.
TEST(CornerKeys, EachSquareCountsItsEdgesUpToTheScreensEdge) {
    struct Case {
        rt::Key key;
        double x, y;
        bool holds;
    };
    // U (0, 528), I (784, 0), O (0, 0) and P (784, 528), each 240 x 240.
    const Case cases[] = {
        // The four corners of each square.
        {rt::Key::U, 0, 528, true},
        {rt::Key::U, 240, 528, true},
        {rt::Key::U, 0, 768, true},
        {rt::Key::U, 240, 768, true},
        {rt::Key::I, 784, 0, true},
        {rt::Key::I, 1024, 0, true},
        {rt::Key::I, 784, 240, true},
        {rt::Key::I, 1024, 240, true},
        {rt::Key::O, 0, 0, true},
        {rt::Key::O, 240, 0, true},
        {rt::Key::O, 0, 240, true},
        {rt::Key::O, 240, 240, true},
        {rt::Key::P, 784, 528, true},
        {rt::Key::P, 1024, 528, true},
        {rt::Key::P, 784, 768, true},
        {rt::Key::P, 1024, 768, true},
        // Just inside the screen from the inner edges.
        {rt::Key::U, 240.5, 600, false},
        {rt::Key::U, 100, 527.5, false},
        {rt::Key::I, 783.5, 100, false},
        {rt::Key::I, 900, 240.5, false},
        {rt::Key::O, 240.5, 0, false},
        {rt::Key::P, 783.5, 768, false},
    };
    // All four keys are checked for every point, so a finger that holds the right key and a
    // neighbour's as well also fails.
    const rt::Key keys[] = {rt::Key::U, rt::Key::I, rt::Key::O, rt::Key::P};
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmHandGrab, 4);
    rt::Input& in = game.world().input();
    for (const Case& c : cases) {
        SCOPED_TRACE("a finger at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        game.down(1, c.x, c.y);
        game.step();
        // For a row with holds false the right side is false for every k, so that point must hold
        // no key at all.
        for (const rt::Key k : keys)
            EXPECT_EQ(in.keyHeld(k), k == c.key && c.holds) << "key " << static_cast<int>(k);
        // Lifting the finger and stepping once lets the next point start with no key held from
        // this one.
        game.up(1);
        game.step();
    }
}

// Both events arrive before a single step, yet neither may be lost: the first step reports the key
// pressed and held, and the release is put off to the second.
TEST(CornerKeys, AQuickTapBetweenTwoFramesIsAPressThenARelease) {
    struct Case {
        const char* by;
        bool finger;
    };
    for (const Case c : {Case{"a finger", true}, Case{"the keyboard", false}}) {
        SCOPED_TRACE(c.by);
        TempDir dir;
        Game game(dir.str());
        startParty(game, game::rmHandGrab, 4);
        rt::Input& in = game.world().input();
        const auto* button = game.world().first<game::butPlayer4>();
        // Down and up again before the next frame, under 33 ms.
        if (c.finger) {
            game.down(1, 900, 700);
            game.up(1);
        } else {
            key(game, rt::Key::P, true);
            key(game, rt::Key::P, false);
        }
        game.step();
        EXPECT_TRUE(in.keyPressed(rt::Key::P));
        EXPECT_TRUE(in.keyHeld(rt::Key::P));
        EXPECT_EQ(button->frame(), 1);
        // No new input comes before this step; the release it reports is the one already given
        // above.
        game.step();
        EXPECT_TRUE(in.keyReleased(rt::Key::P));
        EXPECT_FALSE(in.keyHeld(rt::Key::P));
        EXPECT_EQ(button->frame(), 0);
    }
}

// A start that added its keys without dropping the old ones would show in the first pass, as 8
// instead of 4. The move to another party room must keep the count too, and leaving for rmSelect
// must bring it to 0.
TEST(CornerKeys, RematchesNeverAddAFifthKey) {
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmFootball, 4);
    for (int i = 0; i < 5; ++i) {
        game.world().restart();
        game.step();
        EXPECT_EQ(game.world().input().virtualKeyCount(), 4);
    }
    game.world().goTo(game::rmHandGrab);
    game.step();
    EXPECT_EQ(game.world().input().virtualKeyCount(), 4);
    game.world().goTo(game::rmSelect);
    game.step();
    EXPECT_EQ(game.world().input().virtualKeyCount(), 0) << "no corner keys outside the party";
}

TEST(CornerKeys, ReadoutsStartAtZeroAndTurnForTheFarSide) {
    TempDir dir;
    Game game(dir.str());
    // A leftover score is planted before the party starts, so the zero expected below proves a
    // reset and not just a fresh value.
    game.g().p2score = 7;
    startParty(game, game::rmHandGrab, 4);
    EXPECT_EQ(game.g().p2score, 0);
    game.g().p3score = -2;
    game.g().p1score = 3;
    // Each match adds 1, so a readout drawn twice or turned the wrong way misses the expected 1.
    // Players 2 and 4 are given no score here, which leaves -2 and 3 to one player each.
    int turnedMinusTwo = 0, uprightThree = 0;
    for (const auto& t : textsOf(game)) {
        turnedMinusTwo += t.text == "-2" && t.turned;
        uprightThree += t.text == "3" && !t.turned;
    }
    EXPECT_EQ(turnedMinusTwo, 1) << "player 3 sits at the far side";
    EXPECT_EQ(uprightThree, 1);
}

TEST(CornerKeys, EachReadoutDrawsItsScoreInItsPlayersColour) {
    struct Case {
        // A pointer to member lets one table both set a player's score and look for its text.
        double game::Globals::*score;
        const char* text;
        rt::Color colour;
        bool turned; // players 2 and 3 sit at the far side
    };
    const Case cases[] = {
        {&game::Globals::p1score, "11", {255, 0, 0}, false},
        {&game::Globals::p2score, "22", {0, 0, 255}, true},
        {&game::Globals::p3score, "33", {255, 255, 0}, true},
        {&game::Globals::p4score, "44", {0, 128, 0}, false},
    };
    TempDir dir;
    Game game(dir.str());
    startParty(game, game::rmHandGrab, 4);
    // The number is made from the expected text, so "11" sets 11.0 and the readout must show it
    // without decimals. All four scores are set before the texts are gathered once, and they
    // differ so that each text points to one player.
    for (const Case& c : cases) game.g().*c.score = std::stod(c.text);
    const auto texts = textsOf(game);
    for (const Case& c : cases) {
        int found = 0;
        for (const auto& t : texts) {
            if (t.text != c.text) continue;
            ++found;
            EXPECT_TRUE(t.colour == c.colour) << c.text << " drawn in (" << int(t.colour.r) << ", "
                                              << int(t.colour.g) << ", " << int(t.colour.b) << ")";
            EXPECT_EQ(t.turned, c.turned) << c.text;
        }
        // Without this count a readout that was never drawn would pass, since the loop above
        // checks only the texts that match.
        EXPECT_EQ(found, 1) << c.text;
    }
}

} // namespace
