// Butterfly touch: the spawn tick, catches and escapes counted in the frame
// they happen, the lives on the HUD and the hand-over to the results table.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catgames/butterflies.h"
#include "catgames/monkey_paws.h"
#include "catgames/results.h"
#include "runtime/canvas.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

// Counts only butterflies still in flight; a caught one lives on as objVlinderWeg and is left out.
int butterflies(Game& game) {
    return game.world().count<game::objVlinder1>() + game.world().count<game::objVlinder2>();
}

// Counts over the whole trace of this game, not just the last frame, so a test that expects an
// exact number needs a fresh Game. An entry without a "sound" key reads as empty instead of
// throwing.
int soundsOf(Game& game, const std::string& name) {
    int n = 0;
    for (const nlohmann::json& s : game.traceOf("sound")) n += s.value("sound", "") == name;
    return n;
}

bool isButterfly(const nlohmann::json& create) {
    return create["kind"] == "objVlinder1" || create["kind"] == "objVlinder2";
}

// Starts the meadow and stops the spawn tick, so that only the butterflies a
// test lets go are in the air.
void quietMeadow(Game& game) {
    game.startIn(game::rmGame2);
    game.step();
    game.world().first<game::objController>()->timer[0] = -1;
}

// Steps until the butterfly has reached the end of its path (it escapes in
// the next frame).
void flyToTheEnd(Game& game, const rt::Instance& b) {
    // The limit of 2000 steps turns a butterfly that never arrives into a failure instead of an
    // endless loop. The ASSERT below leaves only this helper, so the calling test still runs on
    // after it fails.
    for (int i = 0; i < 2000 && b.pathPosition < 1; ++i) game.step();
    ASSERT_GE(b.pathPosition, 1);
}

// Keeps what the HUD draws.
class RecordingCanvas final : public rt::Canvas {
  public:
    struct Text {
        std::string text;
        double x, y;
    };
    std::vector<rt::SpriteDraw> sprites;
    std::vector<Text> texts;
    void begin(rt::Color) override {
        // Each draw starts from empty lists, so the canvas holds one frame only. Without this the
        // cats of earlier draws would add up and the lives counts would be wrong.
        sprites.clear();
        texts.clear();
    }
    void sprite(const rt::SpriteDraw& d) override { sprites.push_back(d); }
    // The text is copied into a string of its own, so that it can still be compared after the draw
    // call has returned.
    void text(const rt::TextDraw& d) override { texts.push_back({std::string(d.text), d.x, d.y}); }
    void rect(const rt::Rect&, rt::Color, double, bool) override {}
    void end() override {}
    int livesCats() const {
        int n = 0;
        for (const rt::SpriteDraw& d : sprites) n += d.sprite->name == "sprLivesCat";
        return n;
    }
    // Top-left corners of the cats in the row, left to right.
    std::vector<std::pair<double, double>> livesCatCorners() const {
        std::vector<std::pair<double, double>> corners;
        for (const rt::SpriteDraw& d : sprites)
            if (d.sprite->name == "sprLivesCat")
                corners.emplace_back(d.x - d.sprite->originX, d.y - d.sprite->originY);
        return corners;
    }
    bool drew(const std::string& text) const {
        for (const Text& t : texts)
            if (t.text == text) return true;
        return false;
    }
};

TEST(Butterflies, NoneInTheFirst60FramesThenOnlyOnTheSpawnTick) {
    int seedsWithAButterflyAt60 = 0, emptyTicks = 0, doubleTicks = 0;
    // Eight seeds with ten ticks each give 80 ticks, enough to expect both empty and double ones
    // below while each seed stays repeatable.
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        TempDir dir;
        Game game(dir.str(), seed);
        game.startIn(game::rmGame2);
        game.step(59);
        EXPECT_EQ(butterflies(game), 0) << "seed " << seed;
        // Brings the game to frame 1500, after the tenth tick at 1410 and before the next at 1560,
        // so ten slots hold every tick.
        game.step(1500 - 59);
        EXPECT_TRUE(game.mixer().isPlaying(game.mixer().find("sfxNature")))
            << "the controller's silence comes before the meadow's ambience";

        std::vector<int> perTick(10, 0); // ticks at 60, 210, ..., 1410
        for (const nlohmann::json& c : game.traceOf("create")) {
            if (!isButterfly(c)) continue;
            const int frame = c["frame"];
            // Must hold before the division below: frame 360 gives (360 - 60) / 150 = 2, the third
            // tick, while a butterfly created between ticks would be rounded down into the wrong
            // slot.
            ASSERT_EQ((frame - 60) % 150, 0) << "created in frame " << frame;
            ++perTick.at(static_cast<std::size_t>((frame - 60) / 150));
            EXPECT_GE(c["x"].get<double>(), 300);
            EXPECT_LT(c["x"].get<double>(), 724);
            EXPECT_EQ(c["y"], 768);
        }
        // Adds 1 for a seed whose first tick released anything; a single seed may well have an
        // empty one.
        seedsWithAButterflyAt60 += perTick[0] > 0;
        for (int n : perTick) {
            EXPECT_LE(n, 2);
            emptyTicks += n == 0;
            doubleTicks += n == 2;
        }
    }
    EXPECT_GT(seedsWithAButterflyAt60, 0) << "the first tick is in frame 60";
    EXPECT_GT(emptyTicks, 0);
    EXPECT_GT(doubleTicks, 0);
}

TEST(Butterflies, CatchesAndEscapesCountInTheFrameTheyHappen) {
    struct Case {
        const char* name;
        std::vector<double> paws; // horizontal offsets of held paws from the butterfly
        bool atPathEnd;
        // Every paw on the butterfly counts for itself, so points is also the number of fading
        // butterflies and of catch sounds expected.
        int points, livesLost, fading;
    };
    const Case cases[] = {
        {"one paw", {0}, false, 1, 0, 1},
        {"two paws on one butterfly", {0, 12}, false, 2, 0, 2},
        {"three paws", {-20, 0, 20}, false, 3, 0, 3},
        {"a paw just inside the square", {39.5}, false, 1, 0, 1},
        {"a paw on the square's edge", {40}, false, 0, 0, 0},
        {"reaches the end untouched", {}, true, 0, 1, 0},
        {"touched as it reaches the end", {0}, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Game game(dir.str());
        quietMeadow(game);
        const auto& b = game.world().create<game::objVlinder1>(512, 768);
        if (c.atPathEnd)
            flyToTheEnd(game, b);
        else
            game.step(30);
        // Taken just before the paws go down, so that the checks measure only what the next frame
        // changes.
        const double score = game.g().current_score2, lives = game.g().lives;
        for (std::size_t k = 0; k < c.paws.size(); ++k)
            game.down(static_cast<int>(k), b.x + c.paws[k], b.y);
        game.step();
        EXPECT_EQ(game.g().current_score2 - score, c.points);
        EXPECT_EQ(lives - game.g().lives, c.livesLost);
        EXPECT_EQ(game.world().count<game::objVlinderWeg>(), c.fading);
        EXPECT_EQ(soundsOf(game, "sfxVlinder"), c.points);
        // In the last case a catch and an escape fall in the same frame: one point and one life
        // go, yet only one butterfly disappears.
        const bool gone = c.points > 0 || c.livesLost > 0;
        EXPECT_EQ(butterflies(game), gone ? 0 : 1);
    }
}

TEST(Butterflies, ACaughtButterflyFadesForTwentyFrames) {
    TempDir dir;
    Game game(dir.str());
    quietMeadow(game);
    const auto& b = game.world().create<game::objVlinder2>(400, 768);
    game.step(10);
    game.down(0, b.x, b.y);
    game.step();
    // The paw is lifted so that it plays no part in the frames that follow.
    game.up(0);
    // The catch frame is not counted: 20 more steps leave the fading butterfly in place and the
    // one after removes it.
    game.step(20);
    EXPECT_EQ(game.world().count<game::objVlinderWeg>(), 1) << "still there in its 20th frame";
    game.step();
    EXPECT_EQ(game.world().count<game::objVlinderWeg>(), 0) << "gone in its 21st";
}

TEST(Butterflies, LivesShowAsCatsAndTheFourthEscapeEndsTheGame) {
    TempDir dir;
    Game game(dir.str());
    RecordingCanvas hud;
    quietMeadow(game);
    game.world().draw(hud);
    EXPECT_TRUE(hud.drew("Butterfly Touch : 0"));
    EXPECT_TRUE(hud.drew("Lives : "));
    ASSERT_EQ(hud.livesCats(), 3);
    EXPECT_EQ(hud.livesCatCorners(),
              (std::vector<std::pair<double, double>>{{130, 35}, {190, 35}, {250, 35}}));

    for (int escape = 1; escape <= 3; ++escape) {
        const auto& b = game.world().create<game::objVlinder1>(600, 768);
        flyToTheEnd(game, b);
        // The flight helper stops with the butterfly at its path's end but not yet counted; this
        // frame takes the life.
        game.step();
        EXPECT_EQ(game.g().lives, 3 - escape);
        game.world().draw(hud);
        EXPECT_EQ(hud.livesCats(), 3 - escape);
        // Reaching 0 lives does not end the game; it takes one more escape, made below.
        EXPECT_FALSE(game.world().exists<game::objTable2>());
    }

    // One butterfly is still in the air when the fourth escapes.
    const auto& straggler = game.world().create<game::objVlinder2>(350, 768);
    // Created in the same frame as the straggler, but only this one is followed to its end; the
    // count of 1 further down makes sure that the other is still flying then.
    const auto& last = game.world().create<game::objVlinder1>(650, 768);
    flyToTheEnd(game, last);
    game.step(2); // the escape, then the controller's hand-over
    EXPECT_EQ(game.world().count<game::objTable2>(), 1);
    EXPECT_FALSE(game.world().exists<game::objController>());
    EXPECT_EQ(game.g().lives, 0);
    EXPECT_EQ(game.traceOf("ad").size(), 1u);
    game.world().draw(hud);
    EXPECT_FALSE(hud.drew("Lives : ")) << "the display goes with the controller";

    // The straggler can no longer be caught, and its escape ends nothing twice.
    ASSERT_EQ(butterflies(game), 1);
    const double score = game.g().current_score2;
    game.down(0, straggler.x, straggler.y);
    game.step();
    game.up(0);
    EXPECT_EQ(game.g().current_score2, score);
    EXPECT_EQ(butterflies(game), 1);
    // Long enough for the straggler to finish its path. Its escape still takes a life, from 0 to
    // -1, but must bring neither a second results table nor a second ad.
    game.step(600);
    EXPECT_EQ(butterflies(game), 0);
    EXPECT_EQ(game.g().lives, -1) << "nothing shows the counter any more";
    EXPECT_EQ(game.world().count<game::objTable2>(), 1);
    EXPECT_EQ(game.traceOf("ad").size(), 1u);
}

TEST(Butterflies, AnHourOfPawsStaysBoundedAndOnTheFlightPaths) {
    TempDir dir;
    Game game(dir.str());
    int stray = 0;
    auto onPath = [&](const rt::Instance& b) {
        // From the bottom edge up past the top, never out at the sides.
        stray += !(b.x > 0 && b.x < 1024 && b.y > -200 && b.y <= 800);
    };
    // The callback looks at the butterflies while the run goes on, since a stray one could be gone
    // again by the end.
    const auto run = testing_support::monkeyHour<game::objTable2>(game, game::rmGame2, 3, [&] {
        for (const auto* b : game.world().all<game::objVlinder1>()) onPath(*b);
        for (const auto* b : game.world().all<game::objVlinder2>()) onPath(*b);
    });
    EXPECT_EQ(stray, 0);
    EXPECT_GT(run.games, 3) << "lives run out again and again";
    // A bound on the peak catches instances that pile up during play, even if they are cleared
    // before the run is over.
    EXPECT_LT(run.peakInstances, 60);
    EXPECT_GT(soundsOf(game, "sfxVlinder"), 10) << "butterflies caught";
}

} // namespace
