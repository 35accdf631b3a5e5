#include "content/sounds.h"
#include "runtime/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The game's sounds: every name the game plays, and whether it loops them.

struct Used {
    const char* name;
    bool loops;
};

constexpr Used kUsed[] = {
    {"sfxMiauw", false},       {"sfxMousehit", false},
    {"sfxMouseSqueak", false}, {"sfxNature", true},
    {"sfxVlinder", false},     {"sfxLight", false},
    {"sfxOptions", false},     {"sfxClick", false},
    {"sfxSelectSong", true},   {"musicForcats", true},
    {"sfxCatPurr", true},      {"sfxCatPurr2", false},
    {"sfxCatcall", false},     {"sfxWhistle", false},
    {"sfxKittenpurr", false},  {"sfxMouseSoundLong", false},
    {"sfxBall", false},        {"sfxCheer", true},
    {"sfxFlute", false},       {"sfxGoal2", true},
    {"sfxHitFootball", false}, {"sfxRun1", true},
    {"sfxRun2", true},         {"sfxCopyCat", true},
    {"sfxExplosion", false},   {"sfxGnomeHit", false},
    {"sfxLose", false},        {"sfxShoot", false},
    {"sfxVictory", false},     {"sfxWhackbomb", false},
};

TEST(SoundTable, HoldsExactlyTheGameSoundsWithUniqueNames) {
    // The mixer ignores a play of an unknown name, so a misspelt sound would
    // simply be silent in the game.
    std::set<std::string> names;
    for (const content::SoundRecipe& r : content::soundTable()) {
        EXPECT_TRUE(names.insert(r.name).second) << "duplicate " << r.name;
        EXPECT_EQ(content::findSound(r.name), &r) << r.name;
        EXPECT_GT(r.seconds, 0) << r.name;
        EXPECT_NE(r.render, nullptr) << r.name;
    }
    EXPECT_EQ(names.size(), std::size(kUsed));
    for (const Used& u : kUsed) {
        const content::SoundRecipe* r = content::findSound(u.name);
        ASSERT_NE(r, nullptr) << u.name;
        EXPECT_EQ(r->loops, u.loops)
            << u.name << ": the game plays it " << (u.loops ? "looping" : "once");
    }
    EXPECT_EQ(content::findSound("sfxmiauw"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(content::findSound(""), nullptr);
    EXPECT_EQ(content::findSound("sfxMiauwX"), nullptr);
}

TEST(SoundTable, LengthsTheGameReliesOn) {
    // The loss screen leaves for the level select 5 frames after it starts
    // the lose sound, and the level select keeps the boss music only if the
    // lose sound is still playing when it opens: it must last well past them.
    EXPECT_GT(content::findSound("sfxLose")->seconds, 0.5);
    // The winner sign pulses four times, 15 frames apart: the fanfare has to
    // last through all four.
    EXPECT_GE(content::findSound("sfxVictory")->seconds, 60.0 / 30.0);
    // A lone ball kick sounds again only once the last one is over.
    EXPECT_LT(content::findSound("sfxBall")->seconds, 0.5);
}

// ---------------------------------------------------------------------------
// Every sound, rendered at the game's rate and at another.

struct Stats {
    double peak = 0, rms = 0, mean = 0;
    bool finite = true;
};

Stats measure(const std::vector<float>& s) {
    Stats st;
    double sum = 0, sq = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double x = s[i];
        if (!std::isfinite(x)) st.finite = false;
        st.peak = std::max(st.peak, std::abs(x));
        sum += x;
        sq += x * x;
    }
    const double n = static_cast<double>(s.size());
    st.mean = sum / n;
    st.rms = std::sqrt(sq / n);
    return st;
}

struct Rendering {
    std::string name;
    int sampleRate;
};

void PrintTo(const Rendering& r, std::ostream* os) {
    *os << r.name << " at " << r.sampleRate << " Hz";
}

class EverySound : public ::testing::TestWithParam<Rendering> {};

TEST_P(EverySound, IsCleanAndAtTheCommonLevel) {
    const content::SoundRecipe& r = *content::findSound(GetParam().name);
    const int rate = GetParam().sampleRate;
    const std::vector<float> s = content::renderSound(r, rate);

    ASSERT_EQ(static_cast<int>(s.size()), content::soundLength(r, rate));
    ASSERT_EQ(content::soundLength(r, rate), std::lround(r.seconds * rate));
    const Stats st = measure(s);
    ASSERT_TRUE(st.finite);
    EXPECT_LE(st.peak, 0.95);
    EXPECT_GT(st.rms, 0.03) << "too quiet to hear over the rest of the game";
    EXPECT_LT(std::abs(st.mean), 1e-3) << "DC offset";

    const double first = s.front(), last = s.back();
    if (r.loops) {
        // The end has to run on into the start: the step across the join is
        // smaller than the biggest steps the sound takes anyway in the 5 ms
        // either side of it. A note cut off at the end, or one that rings on
        // at the end but is missing from the start, shows as a step as large
        // as the nearby ones or larger.
        double nearby = 0;
        const std::size_t n = s.size(), window = static_cast<std::size_t>(rate / 200);
        for (std::size_t k = 0; k + 1 < window; ++k) {
            nearby = std::max(nearby, static_cast<double>(std::abs(s[k + 1] - s[k])));
            nearby = std::max(nearby, static_cast<double>(std::abs(s[n - 1 - k] - s[n - 2 - k])));
        }
        EXPECT_LE(std::abs(last - first), 0.1 * st.peak) << "first " << first << ", last " << last;
        EXPECT_LE(std::abs(last - first), 0.75 * nearby) << "first " << first << ", last " << last;
    } else {
        EXPECT_LE(std::abs(first), 0.01 * st.peak) << "starts with a click";
        EXPECT_LE(std::abs(last), 0.01 * st.peak) << "ends with a click";
    }
}

TEST_P(EverySound, RendersTheSameEveryTime) {
    const content::SoundRecipe& r = *content::findSound(GetParam().name);
    EXPECT_EQ(content::renderSound(r, GetParam().sampleRate),
              content::renderSound(r, GetParam().sampleRate));
}

std::vector<Rendering> everySoundAt(std::initializer_list<int> rates) {
    std::vector<Rendering> cases;
    for (int rate : rates)
        for (const content::SoundRecipe& r : content::soundTable()) cases.push_back({r.name, rate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sounds, EverySound, ::testing::ValuesIn(everySoundAt({44100, 22050})),
                         [](const ::testing::TestParamInfo<Rendering>& info) {
                             return info.param.name + "_" + std::to_string(info.param.sampleRate);
                         });

// ---------------------------------------------------------------------------
// What a tablet's speaker plays: little below about 350 Hz. A sound whose
// weight sits down there comes out thin and quiet on the device, however it
// sounds on headphones.

// A two-pole Butterworth high-pass (the audio cookbook's), as a meter would use it.
std::vector<double> highpass(const std::vector<float>& s, double hz, int sampleRate) {
    const double w = 2 * std::numbers::pi * hz / sampleRate;
    const double alpha = std::sin(w) / (2 * std::sqrt(0.5));
    const double a0 = 1 + alpha;
    const double b0 = (1 + std::cos(w)) / 2 / a0, b1 = -(1 + std::cos(w)) / a0, b2 = b0;
    const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    std::vector<double> out(s.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double x = s[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    return out;
}

template <class T> double rmsOf(const std::vector<T>& s) {
    double sq = 0;
    for (const T x : s) sq += static_cast<double>(x) * x;
    return std::sqrt(sq / static_cast<double>(s.size()));
}

TEST(SoundsOnATablet, EveryEffectKeepsItsLevelAboveTheSpeakersLowLimit) {
    // The songs carry their bass lines as songs do; their tunes sit well
    // above the limit. Everything else is heard through the speaker as a
    // whole: what it loses through a 350 Hz high-pass is at most 3 dB.
    const std::set<std::string> songs = {"sfxSelectSong", "musicForcats", "sfxCopyCat"};
    constexpr int kRate = 44100;
    for (const Used& u : kUsed) {
        if (songs.count(u.name) != 0) continue;
        const std::vector<float> s = content::renderSound(*content::findSound(u.name), kRate);
        const double loss = 20 * std::log10(rmsOf(s) / rmsOf(highpass(s, 350, kRate)));
        EXPECT_LE(loss, 3.0) << u.name << " loses " << loss << " dB on a tablet";
    }
}

TEST(SoundsOnATablet, TheMeterSeesTheLowLimit) {
    // The test's own high-pass: a 100 Hz hum is nearly gone, a 1 kHz tone
    // passes, and 350 Hz itself is 3 dB down.
    constexpr int kRate = 44100;
    auto tone = [](double hz) {
        std::vector<float> s(kRate);
        for (int i = 0; i < kRate; ++i)
            s[static_cast<std::size_t>(i)] =
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / kRate));
        return s;
    };
    auto lossAt = [&](double hz) {
        const std::vector<float> s = tone(hz);
        return 20 * std::log10(rmsOf(s) / rmsOf(highpass(s, 350, kRate)));
    };
    EXPECT_GT(lossAt(100), 20.0);
    EXPECT_NEAR(lossAt(350), 3.0, 0.2);
    EXPECT_LT(lossAt(1000), 0.3);
}

// ---------------------------------------------------------------------------
// Levelling, shown on recipes that need it.

void quietTone(float* out, int count, int sampleRate) {
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(0.01 * std::sin(2 * std::numbers::pi * 440.0 * i / sampleRate));
}

// Far too loud and sitting on an offset.
void loudOffsetSquare(float* out, int count, int sampleRate) {
    for (int i = 0; i < count; ++i)
        out[i] = ((i * 440 / sampleRate) % 2 == 0 ? 3.0f : -3.0f) + 0.5f;
}

void silence(float* out, int count, int) {
    std::fill(out, out + count, 0.0f);
}

TEST(RenderSound, BringsQuietAndLoudRecipesToOneLevelWithoutClipping) {
    const content::SoundRecipe quiet{"testQuiet", 0.5, true, quietTone};
    const content::SoundRecipe loud{"testLoud", 0.5, true, loudOffsetSquare};
    const Stats q = measure(content::renderSound(quiet, 44100));
    const Stats l = measure(content::renderSound(loud, 44100));
    EXPECT_LE(q.peak, 0.95);
    EXPECT_LE(l.peak, 0.95);
    EXPECT_LT(std::abs(l.mean), 1e-3) << "the offset is taken out";
    // A sine and a square of the same loudness differ in RMS by no more than
    // the ear's weighting of the square's overtones.
    EXPECT_NEAR(20 * std::log10(q.rms / l.rms), 0.0, 3.0);
}

TEST(RenderSound, SilenceStaysSilentAndEmptyStaysEmpty) {
    const content::SoundRecipe quiet{"testSilence", 0.1, false, silence};
    const std::vector<float> s = content::renderSound(quiet, 44100);
    ASSERT_EQ(s.size(), 4410u);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float x) { return x == 0.0f; }));
    const content::SoundRecipe none{"testNothing", 0.0, false, silence};
    EXPECT_TRUE(content::renderSound(none, 44100).empty());
}

// ---------------------------------------------------------------------------
// WAV files.

class WavTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("pawplay-wav-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    static std::vector<unsigned char> read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
               static_cast<std::uint32_t>(b[at + 3]) << 24;
    }
    static int s16(const std::vector<unsigned char>& b, std::size_t at) {
        return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(root_), {}));
    }

    fs::path root_;
};

TEST_F(WavTest, WritesA16BitMonoPcmFile) {
    const fs::path file = root_ / "tone.wav";
    ASSERT_TRUE(rt::writeWav(file, {0.0f, 0.5f, -1.0f, 1.0f, 2.5f, -7.0f}, 22050));
    const auto b = read(file);
    ASSERT_EQ(b.size(), 44u + 12u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(b, 4), 36u + 12u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(b[20] | b[21] << 8, 1) << "PCM";
    EXPECT_EQ(b[22] | b[23] << 8, 1) << "mono";
    EXPECT_EQ(u32(b, 24), 22050u);
    EXPECT_EQ(u32(b, 28), 44100u) << "bytes per second";
    EXPECT_EQ(b[32] | b[33] << 8, 2) << "block align";
    EXPECT_EQ(b[34] | b[35] << 8, 16) << "bits";
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(b, 40), 12u);
    const int expected[] = {0, 16384, -32767, 32767, 32767, -32767}; // out-of-range samples clamp
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s16(b, 44 + 2 * static_cast<std::size_t>(i)), expected[i]) << i;
}

TEST_F(WavTest, ReplacesAnExistingFileWhole) {
    const fs::path file = root_ / "a.wav";
    ASSERT_TRUE(rt::writeWav(file, std::vector<float>(1000, 0.1f), 44100));
    ASSERT_TRUE(rt::writeWav(file, {0.25f}, 44100));
    EXPECT_EQ(fs::file_size(file), 46u);
    EXPECT_EQ(entries(), 1u) << "no temporary file is left beside it";
}

TEST_F(WavTest, FailsCleanlyWhereItCannotWrite) {
    const std::vector<float> samples(100, 0.1f);
    EXPECT_FALSE(rt::writeWav(root_ / "missing" / "a.wav", samples, 44100)) << "no such folder";
    EXPECT_FALSE(fs::exists(root_ / "missing"));
    fs::create_directory(root_ / "taken.wav");
    EXPECT_FALSE(rt::writeWav(root_ / "taken.wav", samples, 44100)) << "a folder stands there";
    EXPECT_TRUE(fs::is_directory(root_ / "taken.wav"));
    EXPECT_FALSE(rt::writeWav(root_ / "rate.wav", samples, 0)) << "no sample rate";
    EXPECT_FALSE(rt::writeWav(root_ / "", samples, 44100)) << "no file name";
    EXPECT_EQ(entries(), 1u) << "nothing but the folder, no partial or temporary files";
}

} // namespace
