// The HUD's number text prints every value as "%.0f" does, whole numbers
// through their own quick path included; every HUD text and score readout is
// drawn over an outline that it reads on, whatever the room shows behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "content/tables.h"
#include "runtime/canvas.h"
#include "shell/hud.h"
#include "support/game_fixture.h"

namespace {

TEST(ScoreText, PrintsAsTheFloatFormatterDoes) {
    const double values[] = {0,
                             -0.0,
                             7,
                             -7,
                             59,
                             1e15,
                             -123456789012,
                             0x1p53 - 1,
                             0x1p53,
                             1e300,
                             0.5,
                             1.5,
                             2.5,
                             -0.4,
                             99.99,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (const double v : values) {
        char want[400];
        std::snprintf(want, sizeof want, "%.0f", v);
        EXPECT_EQ(game::scoreText(v), want) << v;
    }
}

// ---- readable HUDs ---------------------------------------------------------------

namespace hud_look {

using testing_support::Game;
using testing_support::TempDir;

TEST(HudContrast, RatiosAreTheWcagOnes) {
    const struct {
        rt::Color a, b;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {0, 0, 0}, 21.0},
        {{128, 128, 128}, {128, 128, 128}, 1.0},
        {{255, 0, 0}, {255, 255, 255}, 4.00}, // pure red on white just misses 4.5
        {{0, 0, 255}, {255, 255, 255}, 8.59},
        {{0, 0, 255}, {0, 0, 0}, 2.44}, // pure blue on black is unreadable
        {{0, 128, 0}, {255, 255, 255}, 5.14},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(game::contrastRatio(c.a, c.b), c.ratio, 0.01)
            << int(c.a.r) << "," << int(c.a.g) << "," << int(c.a.b);
}

// Every colour a HUD text or readout is drawn in: white HUD texts and clocks,
// and the four players' red, blue, yellow and green.
TEST(HudContrast, EveryHudColourGetsAnOutlineItReadsOn) {
    const struct {
        rt::Color text;
        bool darkOutline;
    } cases[] = {
        {{255, 255, 255}, true}, {{255, 0, 0}, true},  {{255, 255, 0}, true},
        {{0, 0, 255}, false},    {{0, 128, 0}, false},
    };
    for (const auto& c : cases) {
        const rt::Color o = game::hudOutline(c.text);
        const std::string what = std::to_string(c.text.r) + "," + std::to_string(c.text.g) + "," +
                                 std::to_string(c.text.b);
        EXPECT_GE(game::contrastRatio(c.text, o), 4.5) << what;
        EXPECT_EQ(o.r + o.g + o.b < 384, c.darkOutline) << what;
    }
}

struct DrawnText {
    int font;
    std::string text;
    double x, y;
    rt::Color color;
};

class TextCanvas final : public rt::Canvas {
  public:
    std::vector<DrawnText> texts;
    void begin(rt::Color) override { texts.clear(); }
    void sprite(const rt::SpriteDraw&) override {}
    void text(const rt::TextDraw& d) override {
        texts.push_back({d.font, std::string(d.text), d.x, d.y, d.color});
    }
    void rect(const rt::Rect&, rt::Color, double, bool) override {}
    void end() override {}
};

// A copy of the same text a few pixels off: a stamp of an outline.
bool near(const DrawnText& a, const DrawnText& b) {
    return a.font == b.font && a.text == b.text && std::abs(a.x - b.x) <= 5 &&
           std::abs(a.y - b.y) <= 5;
}

// A stamp of the ring right around the glyphs, the pixels the text is read against.
bool around(const DrawnText& stamp, const DrawnText& t) {
    const double dx = stamp.x - t.x, dy = stamp.y - t.y;
    return near(stamp, t) && dx * dx + dy * dy <= 10;
}

struct HudRoom {
    game::RoomId room;
    std::vector<std::string> texts; // as the rules word them, in the room's first frames
};

class HudOutline : public ::testing::TestWithParam<HudRoom> {};

// A text is outlined when copies of it in a colour it reads on are drawn
// beneath it two or three pixels away on every side. The copies must not reach the
// trace: a HUD text is one text.
TEST_P(HudOutline, EveryHudTextIsDrawnOverAnOutlineItReadsOn) {
    game::registerContent();
    TempDir dir;
    Game game(dir.str(), 7, true);
    game.startIn(GetParam().room);
    TextCanvas canvas;
    for (int f = 0; f < 3; ++f) {
        game.world().step();
        game.world().draw(canvas);
        game.world().endFrame();
    }
    const std::vector<DrawnText>& all = canvas.texts;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool copy = false;
        for (std::size_t j = i + 1; j < all.size() && !copy; ++j) copy = near(all[i], all[j]);
        if (copy) continue; // an outline stamp of a later text
        const DrawnText& t = all[i];
        shown.push_back(t.text);
        bool left = false, right = false, above = false, below = false;
        for (std::size_t j = 0; j < i; ++j) {
            if (!around(all[j], t)) continue;
            const DrawnText& o = all[j];
            EXPECT_GE(game::contrastRatio(o.color, t.color), 4.5) << t.text;
            left |= o.x < t.x;
            right |= o.x > t.x;
            above |= o.y < t.y;
            below |= o.y > t.y;
        }
        EXPECT_TRUE(left && right && above && below) << '"' << t.text << "\" is not outlined";
    }
    for (const std::string& want : GetParam().texts)
        EXPECT_NE(std::find(shown.begin(), shown.end(), want), shown.end()) << want;
    std::size_t traced = 0;
    for (const auto& e : game.traceOf("text")) traced += e["frame"].get<long>() == 1;
    EXPECT_EQ(traced, shown.size());
}

INSTANTIATE_TEST_SUITE_P(
    EveryHudRoom, HudOutline,
    ::testing::Values(HudRoom{game::rmGame1, {"Time: 05:00", "Score:0"}},
                      HudRoom{game::rmGame2, {"Butterfly Touch : 0", "Lives : "}},
                      HudRoom{game::rmGame3, {"Time: 05:00", "Score:0"}},
                      HudRoom{game::rmGame3big, {"Time: 05:00", "Score:0"}},
                      HudRoom{game::rmGame4lvl1, {"Wave : 1", "House integrity : 100%"}},
                      HudRoom{game::rmGame4lvl2, {"Wave : 1", "House integrity : 100%"}},
                      HudRoom{game::rmGame4lvl3, {"Wave : 1", "House integrity : 100%"}},
                      HudRoom{game::rmGame4lvl4, {"Wave : 1", "House integrity : 100%"}},
                      HudRoom{game::rmGame4lvl5, {"Robot Cat : 100%", "House integrity : 100%"}},
                      HudRoom{game::rmFootball, {"0"}}, HudRoom{game::rmHandGrab, {"0"}}),
    [](const ::testing::TestParamInfo<HudRoom>& info) {
        return std::string(game::kRoomNames.at(static_cast<std::size_t>(info.param.room)));
    });

} // namespace hud_look

} // namespace
