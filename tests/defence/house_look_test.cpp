// The house shows its damage as its integrity falls: nothing at full
// integrity, then one step more with each arrival of a wave level, the last
// once it has fallen; on the boss level it follows the fight's own count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/tables.h"
#include "defence/boss.h"
#include "defence/defence_support.h"
#include "defence/waves.h"
#include "runtime/canvas.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::houseHP;
using testing_support::TempDir;

TEST(HouseLook, DamageStepsFollowTheIntegrity) {
    const struct {
        double integrity;
        int step;
    } cases[] = {
        // A wave level: untouched, then after the first, second and third arrival.
        {100, 0},
        {65, 1},
        {30, 2},
        {-5, 3},
        // The boss level loses 10 per arrival.
        {90, 1},
        {60, 1},
        {50, 2},
        {10, 2},
        {0, 3},
        {-10, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::houseDamageStep(c.integrity), c.step) << c.integrity;
}

// Notes the damage frame drawn over the house, if any, and where.
class HouseCanvas final : public rt::Canvas {
  public:
    int damageFrame = -1;
    bool overHouse = false;
    double x = 0, y = 0;
    void begin(rt::Color) override {
        damageFrame = -1;
        houseDrawn_ = overHouse = false;
    }
    void sprite(const rt::SpriteDraw& d) override {
        if (d.sprite->name == "sprGame4Control") houseDrawn_ = true;
        if (d.sprite->name != "sprHouseDamage") return;
        damageFrame = d.frame;
        overHouse = houseDrawn_;
        x = d.x;
        y = d.y;
    }
    void text(const rt::TextDraw&) override {}
    void rect(const rt::Rect&, rt::Color, double, bool) override {}
    void end() override {}

  private:
    bool houseDrawn_ = false;
};

void frame(Game& game, rt::Canvas& canvas) {
    game.world().step();
    game.world().draw(canvas);
    game.world().endFrame();
}

TEST(HouseLook, EachArrivalOnAWaveLevelShowsOneStepMore) {
    game::registerContent();
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame4lvl1);
    HouseCanvas canvas;
    frame(game, canvas);
    EXPECT_EQ(canvas.damageFrame, -1) << "an untouched house shows no damage";
    const game::objGame4Control* house = game.world().first<game::objGame4Control>();
    ASSERT_NE(house, nullptr);
    const double hx = house->x, hy = house->y;
    std::vector<std::pair<double, int>> seen; // integrity, damage frame shown with it
    double last = houseHP(game);
    for (int f = 0; f < 3000 && seen.size() < 3; ++f) {
        frame(game, canvas);
        if (houseHP(game) == last) continue;
        last = houseHP(game);
        seen.push_back({last, canvas.damageFrame});
        EXPECT_TRUE(canvas.overHouse);
        EXPECT_DOUBLE_EQ(canvas.x, hx);
        EXPECT_DOUBLE_EQ(canvas.y, hy);
    }
    const std::vector<std::pair<double, int>> want{{65, 0}, {30, 1}, {-5, 2}};
    EXPECT_EQ(seen, want);
}

TEST(HouseLook, OnTheBossLevelTheHouseShowsTheFightsCountAndKeepsItsEnd) {
    game::registerContent();
    TempDir dir;
    Game game(dir.str());
    game.startIn(game::rmGame4lvl5);
    HouseCanvas canvas;
    frame(game, canvas);
    EXPECT_EQ(canvas.damageFrame, -1);
    // Nobody taps: every rocket reaches the house, 10 off the fight's count each.
    int brokenAt30 = -2;
    for (int f = 0; f < 3000 && game.world().exists<game::objSpawnerLvl5>(); ++f) {
        frame(game, canvas);
        if (const auto* fight = game.world().first<game::objSpawnerLvl5>())
            if (fight->baseHP == 30) brokenAt30 = canvas.damageFrame;
    }
    ASSERT_FALSE(game.world().exists<game::objSpawnerLvl5>()) << "the house never fell";
    EXPECT_EQ(brokenAt30, 1) << "seven arrivals leave it broken";
    EXPECT_EQ(houseHP(game), 100) << "the boss level leaves the house's own count alone";
    frame(game, canvas);
    EXPECT_EQ(canvas.damageFrame, 2) << "the fallen house stays fallen once the fight is over";
}

} // namespace
