// The room sound table names every sound a room can play: each room is played
// at random, with paws and corner keys, and whatever it plays must be in the
// table, so that a window has made the sound before the room asks for it.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "catgames/monkey_paws.h"
#include "content/sounds.h"
#include "content/tables.h"
#include "runtime/room_sounds.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::MonkeyPaws;
using testing_support::TempDir;

std::set<std::string> listedFor(const std::string& room) {
    std::set<std::string> names;
    if (const rt::RoomSounds* r = rt::findRoomSounds(game::roomSounds(), room))
        names.insert(r->sounds.begin(), r->sounds.end());
    return names;
}

TEST(RoomSounds, EveryRoomHasOneEntryOfKnownSounds) {
    TempDir dir;
    Game game(dir.str());
    std::map<std::string, int> entries;
    for (const rt::RoomSounds& r : game::roomSounds()) {
        ++entries[r.room];
        EXPECT_GE(game.world().findRoom(r.room), 0) << r.room;
        std::set<std::string> seen;
        for (const char* s : r.sounds) {
            EXPECT_NE(content::findSound(s), nullptr) << r.room << " " << s;
            EXPECT_TRUE(seen.insert(s).second) << r.room << " names " << s << " twice";
        }
    }
    for (const rt::RoomDef& def : game.world().rooms()) EXPECT_EQ(entries[def.name], 1) << def.name;
}

class RoomSoundsPlay : public ::testing::TestWithParam<game::RoomId> {};

TEST_P(RoomSoundsPlay, WhatARoomPlaysIsInTheTable) {
    constexpr int kFrames = 6000;
    for (unsigned seed : {11u, 12u}) {
        TempDir dir;
        Game game(dir.str(), seed);
        game.startIn(GetParam());
        const std::string first = game.world().roomDef().name;
        MonkeyPaws paws(seed * 31 + static_cast<unsigned>(GetParam()));
        std::mt19937 keys(seed);
        // The play goes on into whichever rooms it reaches; each is checked.
        std::map<std::string, std::set<std::string>> played;
        for (int f = 0; f < kFrames; ++f) {
            paws.move(game);
            if (keys() % 30 == 0) {
                const int k = static_cast<int>(keys() % 5);
                game.world().input().queue(
                    {keys() % 2 ? rt::RawEvent::KeyDown : rt::RawEvent::KeyUp,
                     k == 4 ? static_cast<int>(rt::Key::Escape) : k, 0, 0});
            }
            game.step();
        }
        // Every play, in the room that asked for it: the trace names each
        // room as it starts, after what the room before played in that frame.
        std::string room = first;
        for (const auto& e : game.trace()) {
            if (e["event"] == "room") room = e["room"].get<std::string>();
            if (e["event"] == "sound" && e["action"] == "play")
                played[room].insert(e["sound"].get<std::string>());
        }
        for (const auto& [name, sounds] : played) {
            const std::set<std::string> listed = listedFor(name);
            for (const std::string& sound : sounds)
                EXPECT_TRUE(listed.count(sound))
                    << name << " played " << sound << " (seed " << seed << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, RoomSoundsPlay,
                         ::testing::Range(game::rmIntro, game::kRoomCount),
                         testing_support::roomCaseName);

} // namespace
