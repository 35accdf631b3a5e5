// The select screen's life: path mice in groups, the roaming mouse, the
// butterflies, the cool cat and the select song, and the rule that none of it
// ever hides an icon.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "shell/select_life.h"
#include "shell/sound_board.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// A sound event as "play sfxName", "stop sfxName" or "stop_all".
std::string soundLine(const nlohmann::json& e) {
    std::string line = e.value("action", "");
    if (e.contains("sound")) line.append(" ").append(e.value("sound", ""));
    return line;
}

TEST(SelectLife, PathMiceComeInGroupsOfOneToThree) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmSelect);
    std::vector<int> groupSizes;
    long lastRelease = -1, lastEmptied = -1;
    int before = 0;
    for (long f = 1; f <= 60000; ++f) {
        game.step();
        const int now = game.world().count<game::objPathMouse>();
        if (now > before) {
            ASSERT_EQ(now, before + 1) << "one mouse at a time, frame " << f;
            if (before == 0) {
                // The first group is set up when the room starts, every later
                // one on the first frame without a mouse; its first mouse
                // comes 61 frames after the set-up.
                const long setUp = groupSizes.empty() ? 0 : lastEmptied + 1;
                ASSERT_EQ(f, setUp + 61) << "group " << groupSizes.size();
                groupSizes.push_back(1);
            } else {
                ASSERT_EQ(f, lastRelease + 41) << "a group's mice follow 41 frames apart";
                ASSERT_LE(++groupSizes.back(), 3) << "frame " << f;
            }
            lastRelease = f;
        }
        if (now == 0 && before > 0) lastEmptied = f;
        before = now;
    }
    ASSERT_GE(groupSizes.size(), 40u);
    int bySize[4] = {};
    for (int s : groupSizes) ++bySize[s];
    // Chances 1/4, 1/2, 1/4; loose bounds for a few dozen groups.
    const double n = static_cast<double>(groupSizes.size());
    EXPECT_GT(bySize[1], n * 0.1);
    EXPECT_GT(bySize[2], n * 0.3);
    EXPECT_LT(bySize[2], n * 0.7);
    EXPECT_GT(bySize[3], n * 0.1);
}

TEST(SelectLife, RoamingMouseKeepsItsSpeedAndStaysOnScreenForAnHour) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmSelect);
    const game::objMouseSelect* mouse = game.world().first<game::objMouseSelect>();
    ASSERT_NE(mouse, nullptr);
    int compassTurns = 0;
    double lastDirection = mouse->direction();
    for (long f = 1; f <= 108000; ++f) {
        game.step();
        ASSERT_NEAR(mouse->speed(), 10, 1e-9) << "frame " << f;
        const rt::Rect b = mouse->box();
        ASSERT_TRUE(b.left >= 0 && b.right <= rt::kCanvasWidth && b.top >= 0 &&
                    b.bottom <= rt::kCanvasHeight)
            << "frame " << f << " at " << mouse->x << "," << mouse->y;
        ASSERT_EQ(mouse->angle, mouse->direction()) << "frame " << f;
        if (f > 60) {
            ASSERT_NEAR(std::remainder(mouse->direction(), 45), 0, 1e-9)
                << "only compass directions after the first turn, frame " << f;
        }
        compassTurns += mouse->direction() != lastDirection;
        lastDirection = mouse->direction();
    }
    EXPECT_GT(compassTurns, 1000) << "it keeps turning";
}

TEST(SelectLife, CoolCatWalksOnAboutTwoVisitsInThree) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmSelect);
    int walks = 0, looks[2] = {};
    constexpr int kVisits = 300;
    for (int visit = 0; visit < kVisits; ++visit) {
        const game::objCoolCat* cat = game.world().first<game::objCoolCat>();
        ASSERT_NE(cat, nullptr);
        const double x0 = cat->x;
        game.step(59);
        ASSERT_EQ(cat->x, x0) << "waits at least 60 frames";
        game.step(242);
        const bool walked = cat->x != x0;
        ASSERT_EQ(walked, cat->type != 2) << "visit " << visit << " type " << cat->type;
        if (walked) {
            ++walks;
            ++looks[cat->frame()];
            ASSERT_EQ(cat->frame(), cat->type) << "type 1 walks in its second look";
        }
        game.world().restart();
        game.step();
    }
    EXPECT_GT(walks, kVisits * 0.55);
    EXPECT_LT(walks, kVisits * 0.78);
    EXPECT_GT(looks[0], walks / 3);
    EXPECT_GT(looks[1], walks / 3);
}

TEST(SelectLife, CoolCatWalksOnceAndStaysAtItsPathsEnd) {
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmSelect);
    game::objCoolCat* cat = game.world().first<game::objCoolCat>();
    cat->type = 0;
    game.step(300 + 400);
    ASSERT_EQ(cat->path(), nullptr) << "the stroll is over";
    const double x = cat->x, y = cat->y;
    game.step(2000);
    EXPECT_EQ(cat->x, x);
    EXPECT_EQ(cat->y, y);
}

struct SongCase {
    const char* name;
    game::RoomId via;                     // the room visited before coming back
    std::function<void(Game&)> whileAway; // what happens there
    bool songRestarts;
};

TEST(SelectLife, SelectSongStartsOnlyWhenSilent) {
    const SongCase cases[] = {
        {"back from the sound board's music", game::rmSoundMenu,
         [](Game& g) {
             auto* music = g.world().first<game::objSound>();
             g.tap(music->x, music->y);
         },
         true},
        // As after a results table that plays the song: it goes on, and
        // nothing else is stopped.
        {"back while the song plays on", game::rmGame1menu,
         [](Game& g) { g.world().sound().play("sfxCatcall"); }, false},
    };
    for (const SongCase& c : cases) {
        TempDir dir;
        Game game(dir.str());
        game.startIn(game::rmSelect);
        game.step();
        game.world().goTo(c.via);
        game.step();
        ASSERT_EQ(game.room(), c.via);
        c.whileAway(game);
        game.step(5);
        const std::size_t soundsBefore = game.traceOf("sound").size();
        game.tap(72, 72); // the menus' home button
        ASSERT_EQ(game.room(), game::rmSelect) << c.name;
        const auto sounds = game.traceOf("sound");
        std::vector<std::string> onReturn;
        for (std::size_t i = soundsBefore; i < sounds.size(); ++i)
            onReturn.push_back(soundLine(sounds[i]));
        if (c.songRestarts) {
            EXPECT_EQ(onReturn, (std::vector<std::string>{"stop_all", "play sfxSelectSong"}))
                << c.name;
            EXPECT_EQ(sounds.back().value("loop", false), true);
            EXPECT_EQ(sounds.back().value("priority", -1), 1);
            EXPECT_FALSE(game.world().sound().isPlaying("musicForcats")) << c.name;
            EXPECT_FALSE(game.world().sound().isPlaying("sfxCatPurr")) << c.name;
        } else {
            EXPECT_TRUE(onReturn.empty()) << c.name << ": " << onReturn.front();
            EXPECT_TRUE(game.world().sound().isPlaying("sfxCatcall")) << c.name;
        }
        EXPECT_TRUE(game.world().sound().isPlaying("sfxSelectSong")) << c.name;
        EXPECT_EQ(game.mixer().voicesInUse(), c.songRestarts ? 1 : 2) << c.name;
    }
}

// The meadow's ambience loops; the select screen ends it whether or not the
// select song was already playing, and keeps the song's own rule.
TEST(SelectLife, TheMeadowStaysInTheMeadow) {
    struct Case {
        const char* name;
        bool songPlaying; // as after a butterfly record
        std::vector<std::string> onReturn;
    };
    const Case cases[] = {
        {"the song plays on", true, {"stop sfxNature"}},
        {"the song starts afresh", false, {"stop_all", "play sfxSelectSong"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Game game(dir.str());
        game.startIn(game::rmGame2);
        game.step(5);
        if (c.songPlaying) game.world().sound().play("sfxSelectSong", true);
        ASSERT_TRUE(game.world().sound().isPlaying("sfxNature"));
        const std::size_t soundsBefore = game.traceOf("sound").size();
        game.world().goTo(game::rmSelect);
        game.step();
        ASSERT_EQ(game.room(), game::rmSelect);
        const auto sounds = game.traceOf("sound");
        std::vector<std::string> onReturn;
        for (std::size_t i = soundsBefore; i < sounds.size(); ++i)
            onReturn.push_back(soundLine(sounds[i]));
        EXPECT_EQ(onReturn, c.onReturn) << c.name;
        game.step(300);
        EXPECT_FALSE(game.world().sound().isPlaying("sfxNature")) << c.name;
        EXPECT_TRUE(game.world().sound().isPlaying("sfxSelectSong")) << c.name;
    }
}

// How far an instance's box, turned with its drawing angle about its
// origin, stays from a disc; negative when they overlap.
double clearance(const rt::Instance& in, double cx, double cy, double radius) {
    const rt::Sprite& s = *in.sprite;
    const double a = in.angle * std::numbers::pi / 180;
    // The disc's centre in the sprite's own axes (counter-clockwise on screen, y down).
    const double dx = cx - in.x, dy = cy - in.y;
    const double lx = dx * std::cos(a) - dy * std::sin(a);
    const double ly = dx * std::sin(a) + dy * std::cos(a);
    double l = (s.box.left - s.originX) * in.xscale, r = (s.box.right - s.originX) * in.xscale;
    double t = (s.box.top - s.originY) * in.yscale, b = (s.box.bottom - s.originY) * in.yscale;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double nx = std::clamp(lx, l, r), ny = std::clamp(ly, t, b);
    return std::hypot(lx - nx, ly - ny) - radius;
}

TEST(SelectLife, DecorationNeverCoversAnIcon) {
    TempDir dir;
    Game game(dir.str());
    game.g().rate = 1; // the rating prompt travels too
    game.startIn(game::rmSelect);
    game.world().first<game::objCoolCat>()->type = 0;

    auto isIcon = [](const rt::Instance& in) {
        const std::string& kind = in.kindName();
        return kind.starts_with("objGame") || kind == "objMusic" || kind == "objFootballSelect";
    };
    // The icons' pictures are round: a disc as wide as the picture.
    struct Disc {
        double x, y, r;
    };
    std::vector<Disc> icons;
    for (const rt::Instance* in : game.world().instances())
        if (isIcon(*in)) {
            icons.push_back({in->x, in->y, in->sprite->width / 2.0});
            EXPECT_EQ(in->depth, 0);
        }
    ASSERT_EQ(icons.size(), 6u);

    // Everything that moves is drawn behind the icons, and all but the
    // roaming mouse, which goes where it likes, keeps clear of them.
    for (long f = 1; f <= 3000; ++f) {
        game.step();
        for (const rt::Instance* in : game.world().instances()) {
            if (!in->sprite || !in->visible || isIcon(*in)) continue;
            ASSERT_GT(in->depth, 0) << in->kindName();
            if (in->kindName() == "objMouseSelect") continue;
            for (const Disc& icon : icons)
                ASSERT_GT(clearance(*in, icon.x, icon.y, icon.r), 0)
                    << in->kindName() << " at " << in->x << "," << in->y << " frame " << f;
        }
    }
    // And the icons still answer a tap whatever passes behind them.
    game.tap(812, 250);
    EXPECT_EQ(game.room(), game::rmGame3menu);
}

} // namespace
