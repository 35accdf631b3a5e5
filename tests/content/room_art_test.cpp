// The room art table names every picture a room draws and every room it
// leads to: each room is played at random, with paws and corner keys, and
// whatever is drawn or entered must be in the table, so that a window never
// lets go of art the room still shows nor misses art it is about to show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "catgames/monkey_paws.h"
#include "content/tables.h"
#include "party/whack.h"
#include "runtime/canvas.h"
#include "runtime/font.h"
#include "runtime/room_art.h"
#include "shell/cat_victory.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::MonkeyPaws;
using testing_support::TempDir;

// Notes the name of every sprite drawn on it, and the largest scale each is
// drawn at.
class RecordingCanvas final : public rt::Canvas {
  public:
    std::set<std::string>* into = nullptr;
    std::map<std::string, double>* largest = nullptr;
    std::map<std::string, std::set<int>>* frames = nullptr;
    void begin(rt::Color) override {}
    void sprite(const rt::SpriteDraw& d) override {
        into->insert(d.sprite->name);
        if (frames) (*frames)[d.sprite->name].insert(d.frame);
        if (!largest) return;
        double& most = (*largest)[d.sprite->name];
        most = std::max({most, std::abs(d.xscale), std::abs(d.yscale)});
    }
    void text(const rt::TextDraw&) override {}
    void rect(const rt::Rect&, rt::Color, double, bool) override {}
    void end() override {}
};

// The names the table gives a room: from its start only, or all.
std::set<std::string> listedFor(const std::string& room, bool withLater) {
    std::set<std::string> names(game::roomArt().everywhere.begin(),
                                game::roomArt().everywhere.end());
    if (const rt::RoomArt* r = rt::findRoomArt(game::roomArt(), room)) {
        names.insert(r->sprites.begin(), r->sprites.end());
        if (withLater) names.insert(r->later.begin(), r->later.end());
    }
    return names;
}

// What a room draws in its first seconds must have been made before it came.
constexpr int kEarlyFrames = 60;

// How much larger than its pixels a picture may be drawn before it looks
// soft; a little over 1 is the rounding of a real step.
constexpr double kSharpEnough = 1.01;

// The largest scale the table lets the room draw a sprite at.
double grownFor(const std::string& room, const std::string& sprite) {
    if (const rt::RoomArt* r = rt::findRoomArt(game::roomArt(), room))
        for (const rt::GrownSprite& g : r->grown)
            if (sprite == g.sprite) return g.largest;
    return 1;
}

TEST(RoomArt, EveryRoomHasOneEntryOfKnownSpritesAndRooms) {
    game::registerContent();
    TempDir dir;
    Game game(dir.str());
    std::map<std::string, int> entries;
    for (const rt::RoomArt& r : game::roomArt().rooms) {
        ++entries[r.room];
        EXPECT_GE(game.world().findRoom(r.room), 0) << r.room;
        for (const char* s : r.sprites)
            EXPECT_NE(rt::sprites().find(s), nullptr) << r.room << " " << s;
        for (const char* next : r.leadsTo)
            EXPECT_GE(game.world().findRoom(next), 0) << r.room << " leads to " << next;
        // A grown picture is one the room draws, and grows.
        for (const rt::GrownSprite& g : r.grown) {
            const bool drawn =
                std::count(r.sprites.begin(), r.sprites.end(), std::string(g.sprite)) +
                std::count(r.later.begin(), r.later.end(), std::string(g.sprite));
            EXPECT_TRUE(drawn) << r.room << " grows " << g.sprite;
            EXPECT_GT(g.largest, 1) << r.room << " " << g.sprite;
        }
        // Some frames of a picture the room draws, each one it has.
        for (const rt::SomeFrames& some : r.frames) {
            const bool drawn =
                std::count(r.sprites.begin(), r.sprites.end(), std::string(some.sprite)) +
                std::count(r.later.begin(), r.later.end(), std::string(some.sprite));
            EXPECT_TRUE(drawn) << r.room << " holds frames of " << some.sprite;
            const rt::Sprite* sprite = rt::sprites().find(some.sprite);
            ASSERT_NE(sprite, nullptr) << some.sprite;
            EXPECT_FALSE(some.frames.empty()) << r.room << " " << some.sprite;
            for (const int f : some.frames)
                EXPECT_TRUE(f >= 0 && f < sprite->frames)
                    << r.room << " " << some.sprite << " " << f;
        }
    }
    for (const char* s : game::roomArt().everywhere) EXPECT_NE(rt::sprites().find(s), nullptr) << s;
    for (const rt::RoomDef& def : game.world().rooms()) {
        EXPECT_EQ(entries[def.name], 1) << def.name;
        // The backdrop comes first: it is made first, and it is the largest.
        const rt::RoomArt* r = rt::findRoomArt(game::roomArt(), def.name);
        if (r && !def.backdrop.empty()) {
            ASSERT_FALSE(r->sprites.empty()) << def.name;
            EXPECT_EQ(def.backdrop, r->sprites.front()) << def.name;
        }
    }
}

class RoomArtPlay : public ::testing::TestWithParam<game::RoomId> {};

TEST_P(RoomArtPlay, WhatARoomDrawsAndWhereItLeadsIsInTheTable) {
    constexpr int kFrames = 6000;
    for (unsigned seed : {11u, 12u}) {
        TempDir dir;
        Game game(dir.str(), seed);
        game.startIn(GetParam());
        MonkeyPaws paws(seed * 31 + static_cast<unsigned>(GetParam()));
        std::mt19937 keys(seed);
        RecordingCanvas canvas;
        // The play goes on into whichever rooms it reaches; each is checked.
        std::map<std::string, std::set<std::string>> drawn, early;
        std::map<std::string, std::map<std::string, double>> largest;
        std::map<std::string, std::map<std::string, std::set<int>>> frames;
        int inRoom = 0;
        for (int f = 0; f < kFrames; ++f) {
            paws.move(game);
            if (keys() % 30 == 0) {
                const int k = static_cast<int>(keys() % 5);
                game.world().input().queue(
                    {keys() % 2 ? rt::RawEvent::KeyDown : rt::RawEvent::KeyUp,
                     k == 4 ? static_cast<int>(rt::Key::Escape) : k, 0, 0});
            }
            const std::string here = game.world().roomDef().name;
            canvas.into = &(inRoom++ < kEarlyFrames ? early : drawn)[here];
            canvas.largest = &largest[here];
            canvas.frames = &frames[here];
            game.world().step();
            game.world().draw(canvas);
            game.world().endFrame();
            const std::string there = game.world().roomDef().name;
            if (there == here) continue;
            inRoom = 0;
            const rt::RoomArt* from = rt::findRoomArt(game::roomArt(), here);
            ASSERT_NE(from, nullptr) << here;
            bool listed = false;
            for (const char* next : from->leadsTo) listed |= there == next;
            EXPECT_TRUE(listed) << here << " led to " << there << " (seed " << seed << ")";
        }
        for (const bool later : {false, true})
            for (const auto& [room, names] : later ? drawn : early) {
                const std::set<std::string> listed = listedFor(room, later);
                for (const std::string& name : names)
                    EXPECT_TRUE(listed.count(name))
                        << room << " drew " << name << (later ? "" : " in its first seconds")
                        << " (seed " << seed << ")";
            }
        for (const auto& [room, names] : frames) {
            const rt::RoomArt* r = rt::findRoomArt(game::roomArt(), room);
            for (const rt::SomeFrames& some : r ? r->frames : std::vector<rt::SomeFrames>{}) {
                const auto drawn = names.find(some.sprite);
                if (drawn == names.end()) continue;
                for (const int f : drawn->second)
                    EXPECT_TRUE(std::count(some.frames.begin(), some.frames.end(), f))
                        << room << " drew frame " << f << " of " << some.sprite << " (seed " << seed
                        << ")";
            }
        }
        for (const auto& [room, names] : largest)
            for (const auto& [name, scale] : names)
                EXPECT_LE(scale, grownFor(room, name) * kSharpEnough)
                    << room << " drew " << name << " at scale " << scale << " (seed " << seed
                    << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, RoomArtPlay, ::testing::Range(game::rmIntro, game::kRoomCount),
                         testing_support::roomCaseName);

TEST(RoomArt, ArtForHoldsTheRoomAndThenTheRoomsOneStepAwayOnce) {
    game::registerContent();
    const rt::ArtPlan plan{
        {"sprHomeButton", "sprNoSuchPicture"},
        {{"rmA", {"sprBackSelect", "sprGame1"}, {"sprTable1"}, {"rmB", "rmNowhere"}},
         {"rmB", {"sprBackGame1", "sprGame1", "sprHomeButton"}, {"sprTable2"}, {"rmA"}}}};
    auto names = [](const std::vector<const rt::Sprite*>& v) {
        std::vector<std::string> out;
        for (const rt::Sprite* s : v) out.push_back(s->name);
        return out;
    };
    const struct {
        const char* room;
        std::vector<std::string> now, soon;
        bool oneWayOn;
    } cases[] = {
        // What the room holds is not held again for the next; what the next
        // draws only later is not held yet; unknown names drop out. A room
        // that leads to one room only has one way on; one that leads to two
        // has not, even when the plan knows only one of them.
        {"rmA",
         {"sprBackSelect", "sprGame1", "sprTable1", "sprHomeButton"},
         {"sprBackGame1"},
         false},
        {"rmB",
         {"sprBackGame1", "sprGame1", "sprHomeButton", "sprTable2"},
         {"sprBackSelect"},
         true},
        // A room the plan does not know keeps only the pictures of every room.
        {"rmElsewhere", {"sprHomeButton"}, {}, false},
    };
    for (const auto& c : cases) {
        const rt::ArtSets sets = rt::artFor(plan, c.room);
        EXPECT_EQ(names(sets.now), c.now) << c.room;
        EXPECT_EQ(names(sets.soon), c.soon) << c.room;
        EXPECT_EQ(sets.soonWhole, c.oneWayOn) << c.room;
    }
}

// A picture of which rooms draw only some frames holds what the room on
// screen and the rooms ahead draw together, and all of it as soon as one of
// them draws the whole picture.
TEST(RoomArt, ArtForHoldsTheFramesThatTheRoomAndTheRoomsAheadDraw) {
    game::registerContent();
    const rt::ArtPlan plan{
        {},
        {{"rmA", {"sprGame4fg", "sprFg1"}, {}, {"rmB"}, {}, {{"sprGame4fg", {1}}, {"sprFg1", {1}}}},
         {"rmB", {"sprGame4fg", "sprFg1"}, {}, {"rmA", "rmC"}, {}, {{"sprGame4fg", {3}}}},
         {"rmC", {"sprGame4fg"}, {}, {}, {}, {{"sprGame4fg", {0, 4}}}}}};
    using Frames = std::map<std::string, std::vector<int>>;
    const struct {
        const char* room;
        Frames frames;
    } cases[] = {
        // Its own season and the next room's; the next draws all of sprFg1.
        {"rmA", {{"sprGame4fg", {1, 3}}}},
        {"rmB", {{"sprGame4fg", {0, 1, 3, 4}}}},
        {"rmC", {{"sprGame4fg", {0, 4}}}},
    };
    for (const auto& c : cases) {
        Frames got;
        for (const rt::ArtFrames& f : rt::artFor(plan, c.room).frames)
            got[f.sprite->name] = f.frames;
        EXPECT_EQ(got, c.frames) << c.room;
    }
}

// The celebration cats grow by 0.03 a frame from scale 1 until their timer
// of 60 turns them, and every later pulse stays below the first. The
// level-complete cat is created in the level controller's event, before the
// frame's every-frame events, so it grows in 60 frames, to 2.8; the party cat
// is placed at the room's start and grows in frames 1 to 59, to 2.77. The
// rooms make their art for 2.8.
TEST(RoomArt, TheCelebrationCatsArtIsMadeForTheTopOfTheirPulse) {
    const struct {
        game::RoomId room;
        const char* sprite;
        double top;
    } cases[] = {
        {game::rmGame4lvl1, "sprCatVictory", 2.8},
        {game::rmCatParty, "sprIntro", 2.77},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Game game(dir.str(), 9);
        game.startIn(c.room);
        const std::string room = game.world().roomDef().name;
        SCOPED_TRACE(room);
        // Paws resting on the road catch every mouse and win the level.
        game.down(0, 320, 450);
        game.down(1, 620, 650);
        game.down(2, 160, 520);
        std::set<std::string> names;
        std::map<std::string, double> largest;
        RecordingCanvas canvas;
        canvas.into = &names;
        canvas.largest = &largest;
        // Past the second pulse's top (the party room leaves after 300 frames).
        for (int f = 0; f < 295 || (c.room != game::rmCatParty && f < 2000); ++f) {
            game.world().step();
            game.world().draw(canvas);
            game.world().endFrame();
        }
        ASSERT_EQ(game.world().roomDef().name, room);
        EXPECT_NEAR(largest[c.sprite], c.top, 1e-9);
        EXPECT_GE(grownFor(room, c.sprite), 2.8 - 1e-9);
    }
}

// Every gnome and bomb pops up at the controller's one place, so the lawn
// shows one hole there and no others that nothing ever comes out of.
TEST(RoomArt, TheWhackLawnShowsOneHoleWhereTheTargetsPopUp) {
    game::registerContent();
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmHandGrab);
    const game::objWhackControl* control = game.world().first<game::objWhackControl>();
    ASSERT_NE(control, nullptr);
    std::ifstream file(rt::assetDir() + "/art/sprBackHandGrab_0.svg");
    ASSERT_TRUE(file) << "no lawn picture";
    const std::string svg((std::istreambuf_iterator<char>(file)), {});
    // A hole is a dark pit ringed by a mound; the pits are what can be counted.
    auto attribute = [](const std::string& tag, const std::string& name) {
        const std::size_t at = tag.find(" " + name + "=\"");
        return at == std::string::npos ? std::string() : tag.substr(at + name.size() + 3, 12);
    };
    std::vector<std::pair<double, double>> pits;
    for (std::size_t at = svg.find("<ellipse"); at != std::string::npos;
         at = svg.find("<ellipse", at + 1)) {
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        if (attribute(tag, "fill").rfind("#2c1c12", 0) != 0) continue;
        pits.push_back({std::stod(attribute(tag, "cx")), std::stod(attribute(tag, "cy"))});
    }
    ASSERT_EQ(pits.size(), 1u);
    EXPECT_DOUBLE_EQ(pits[0].first, control->x);
    EXPECT_DOUBLE_EQ(pits[0].second, control->y);
}

} // namespace
