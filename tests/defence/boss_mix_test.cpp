// What the speaker gets in the boss fight: the loudest stretch of the game,
// the boss tune under explosions that come two at a time on every strike and
// nine in a row at the robot cat's defeat. The mix never reaches full scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/sounds.h"
#include "defence/boss.h"
#include "defence/defence_support.h"
#include "defence/outcomes.h"
#include "runtime/mixer.h"

namespace {

using namespace testing_support;

// What the speaker has been given, loudest first.
struct Heard {
    std::size_t samples = 0, atFullScale = 0;
    float peak = 0;
    void add(const std::vector<float>& out) {
        samples += out.size();
        for (float x : out) {
            // Full scale for a 16-bit speaker: the top step, 32767 of 32768.
            if (std::fabs(x) >= 32767.0f / 32768.0f) ++atFullScale;
            peak = std::max(peak, std::fabs(x));
        }
    }
};

std::vector<float> pullFrame(rt::Mixer& m) {
    std::vector<float> out(4096);
    out.resize(m.pull(out.data(), out.size()));
    return out;
}

int addGameSound(rt::Mixer& m, const char* name) {
    const content::SoundRecipe& r = *content::findSound(name);
    return m.addSound(r.name, content::soundLength(r, rt::Mixer::kSampleRate),
                      [&r] { return content::renderSound(r, rt::Mixer::kSampleRate); });
}

TEST(BossMix, TwoExplosionsAtATimeOverTheBossTuneStayUnderFullScale) {
    rt::Mixer m;
    m.enableOutput(true);
    const int tune = addGameSound(m, "sfxCopyCat");
    const int blast = addGameSound(m, "sfxExplosion");
    m.play(tune, true, 1);
    Heard heard;
    // 52 seconds: a strike (two explosions at once) every 40 frames, half of
    // them while the last pair still rings, and the defeat's nine explosions
    // five frames apart at the end.
    constexpr int kFrames = 52 * 30;
    for (int f = 0; f < kFrames; ++f) {
        if (f % 40 == 0 || f % 80 == 13) {
            m.play(blast, false, 1);
            m.play(blast, false, 1);
        }
        if (f >= kFrames - 60 && (kFrames - f) % 5 == 0) m.play(blast, false, 1);
        m.advanceFrame();
        heard.add(pullFrame(m));
    }
    EXPECT_EQ(heard.samples, static_cast<std::size_t>(52 * rt::Mixer::kSampleRate));
    EXPECT_EQ(heard.atFullScale, 0u);
    EXPECT_GT(heard.peak, 0.75f) << "loud: the limiter had work to do";
}

TEST(BossMix, AWholeBossFightStaysUnderFullScale) {
    TempDir dir;
    Game game(dir.str(), 4);
    game.mixer().enableOutput(true);
    game.startIn(game::rmGame4lvl5);
    Heard heard;
    auto step = [&] {
        game.step();
        heard.add(pullFrame(game.mixer()));
    };
    // Every rocket is sent back as soon as it flies: ten strikes of two
    // explosions each, then the defeat's chain, then the panel.
    int frames = 0;
    while (!game.world().exists<game::objGameComplete>() && frames < 6000) {
        if (const rt::Instance* r = rocketOnPath(game)) {
            game.down(0, r->x, r->y);
            step();
            game.up(0);
        }
        step();
        frames += 2;
    }
    ASSERT_TRUE(game.world().exists<game::objGameComplete>()) << "the fight was won";
    EXPECT_EQ(heard.atFullScale, 0u);
    EXPECT_GT(heard.peak, 0.3f) << "the fight was heard";
}

} // namespace
