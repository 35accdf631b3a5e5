#include "runtime/mixer.h"
#include "runtime/sdl/audio_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using rt::Mixer;

// A case's description as a test name: letters and digits kept, every run of
// anything else one '_' ("one second, 1.5x" is "one_second_1_5x").
std::string caseName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// "v3" and the like, for sounds made in a loop.
std::string numbered(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

Mixer::Render constant(int length, float value) {
    return [length, value] { return std::vector<float>(static_cast<std::size_t>(length), value); };
}

// Sample i holds a whole number of 16-bit steps that grows by one a sample (starting again
// every 20000 samples, staying under the limiter's knee), so a pulled value tells which sample
// position it came from, and a sound running out or a loop wrapping wrongly stands out against
// silence. Whole steps are what the mixer keeps exactly, so the ramp loses nothing on its way.
constexpr double kRampStep = 1.0 / 32768;
double rampAt(double i) {
    return (1638 + std::fmod(i, 20000.0)) * kRampStep;
}
Mixer::Render ramp(int length) {
    return [length] {
        std::vector<float> s(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            s[static_cast<std::size_t>(i)] = static_cast<float>(rampAt(i));
        return s;
    };
}

std::vector<float> pullAll(Mixer& m) {
    std::vector<float> out(200000);
    out.resize(m.pull(out.data(), out.size()));
    return out;
}

// ---- The clock --------------------------------------------------------------------------

struct TimingCase {
    const char* what;
    int length;
    int fps;
    double pitch;
    bool loop;
    int endsAfter; // advanceFrame() calls after which isPlaying() turns false; -1 = never
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.what;
}

class MixerTiming : public ::testing::TestWithParam<std::tuple<TimingCase, bool>> {};

TEST_P(MixerTiming, IsPlayingFollowsTheGameClock) {
    const auto& [c, output] = GetParam();
    Mixer m(c.fps);
    m.enableOutput(output); // the answers may not depend on whether anyone is listening
    const int id = m.addSound("s", c.length, constant(c.length, 0.1f));
    ASSERT_TRUE(m.play(id, c.loop, 0));
    if (c.pitch != 1.0) m.setPitch(id, c.pitch);

    const int frames = c.endsAfter < 0 ? 3 * c.fps : c.endsAfter;
    for (int f = 0; f < frames; ++f) {
        ASSERT_TRUE(m.isPlaying(id)) << c.what << ": ended early, after " << f << " frames";
        m.advanceFrame();
    }
    EXPECT_EQ(m.isPlaying(id), c.endsAfter < 0) << c.what << ": after " << frames << " frames";
    EXPECT_EQ(m.voicesInUse(), c.endsAfter < 0 ? 1 : 0) << c.what;
}

const TimingCase kTimingCases[] = {
    {"one second", 44100, 30, 1.0, false, 30},
    {"one second, double speed", 44100, 30, 2.0, false, 15},
    {"one second, half speed", 44100, 30, 0.5, false, 60},
    {"one second, 1.5x", 44100, 30, 1.5, false, 20},
    {"shorter than a frame", 1000, 30, 1.0, false, 1},
    {"exactly one frame", 1470, 30, 1.0, false, 1},
    {"one sample over a frame", 1471, 30, 1.0, false, 2},
    {"one second at 60 fps", 44100, 60, 1.0, false, 60},
    // 1520.6… samples a frame: the sum must land on the end, not a hair short of it.
    {"one second at 29 fps", 44100, 29, 1.0, false, 29},
    {"silent", 0, 30, 1.0, false, 0},
    {"silent loop", 0, 30, 1.0, true, 0},
    {"loop", 1000, 30, 1.0, true, -1},
    {"loop, fast and fractional", 44100, 30, 3.7, true, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, MixerTiming,
                         ::testing::Combine(::testing::ValuesIn(kTimingCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<MixerTiming::ParamType>& info) {
                             std::string name = caseName(std::get<0>(info.param).what);
                             name += std::get<1>(info.param) ? "_with_output" : "_headless";
                             return name;
                         });

TEST(MixerClock, SetPitchMidPlayMovesTheEnd) {
    Mixer m;
    const int id = m.addSound("purr", 44100, {});
    m.play(id, false, 0);
    for (int f = 0; f < 10; ++f) m.advanceFrame(); // 14700 of 44100 played
    m.setPitch(id, 2.0);                           // the remaining 29400 take 10 frames, not 20
    m.setPitch(id, 0.0);                           // ignored
    m.setPitch(id, -1.0);                          // ignored
    m.setPitch(id, std::numeric_limits<double>::quiet_NaN()); // ignored
    for (int f = 0; f < 9; ++f) m.advanceFrame();
    EXPECT_TRUE(m.isPlaying(id));
    m.advanceFrame();
    EXPECT_FALSE(m.isPlaying(id));
}

TEST(MixerClock, SetPitchTouchesOnlyThatSound) {
    Mixer m;
    const int a = m.addSound("a", 44100, {});
    const int b = m.addSound("b", 44100, {});
    m.play(a, false, 0);
    m.play(a, false, 0);
    m.play(b, false, 0);
    m.setPitch(a, 2.0); // both copies of a
    for (int f = 0; f < 15; ++f) m.advanceFrame();
    EXPECT_FALSE(m.isPlaying(a));
    EXPECT_EQ(m.voicesInUse(), 1);
    EXPECT_TRUE(m.isPlaying(b));
}

// ---- Voices -----------------------------------------------------------------------------

struct StealCase {
    int olderPriority, newerPriority, incomingPriority;
    bool plays, olderSurvives, newerSurvives;
};

// "older 5, newer 3, incoming 4", which is also the case's name.
std::string describe(const StealCase& c) {
    std::string text = "older ";
    text += std::to_string(c.olderPriority);
    text += ", newer ";
    text += std::to_string(c.newerPriority);
    text += ", incoming ";
    text += std::to_string(c.incomingPriority);
    return text;
}
void PrintTo(const StealCase& c, std::ostream* os) {
    *os << describe(c);
}

class MixerStealing : public ::testing::TestWithParam<StealCase> {};

TEST_P(MixerStealing, FullVoicesGiveWayOnlyToEqualOrHigherPriority) {
    const StealCase c = GetParam();
    Mixer m(30, 2);
    const int older = m.addSound("older", 44100, {});
    const int newer = m.addSound("newer", 44100, {});
    const int incoming = m.addSound("incoming", 44100, {});
    ASSERT_TRUE(m.play(older, true, c.olderPriority));
    m.advanceFrame();
    ASSERT_TRUE(m.play(newer, true, c.newerPriority));

    EXPECT_EQ(m.play(incoming, false, c.incomingPriority), c.plays);
    EXPECT_EQ(m.isPlaying(incoming), c.plays);
    EXPECT_EQ(m.isPlaying(older), c.olderSurvives);
    EXPECT_EQ(m.isPlaying(newer), c.newerSurvives);
    EXPECT_EQ(m.voicesInUse(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerStealing,
    ::testing::Values(
        // all higher: the newcomer is refused
        StealCase{5, 5, 4, false, true, true}, StealCase{3, 5, 2, false, true, true},
        // equal: the oldest of the lowest goes
        StealCase{5, 5, 5, true, false, true}, StealCase{5, 5, 9, true, false, true},
        // the lowest goes even when it is the newer one
        StealCase{5, 3, 9, true, true, false}, StealCase{5, 3, 4, true, true, false},
        StealCase{3, 5, 4, true, false, true}),
    [](const ::testing::TestParamInfo<StealCase>& info) { return caseName(describe(info.param)); });

TEST(MixerVoices, AFreeVoiceIsTakenBeforeAnyIsStolen) {
    Mixer m(30, 2);
    const int blip = m.addSound("blip", 100, {});
    const int hum = m.addSound("hum", 100, {});
    const int meow = m.addSound("meow", 100, {});
    m.play(hum, true, 9);
    m.play(blip, false, 9);
    m.advanceFrame(); // blip ends, freeing its voice
    EXPECT_TRUE(m.play(meow, false, 0));
    EXPECT_TRUE(m.isPlaying(hum));
}

// Voices free up in any order: a sound in a voice behind free ones plays on,
// is heard, reached by stop and pitch, and ends on its frame; a sound
// started in a voice at the front after the back ones freed is too.
TEST(MixerVoices, SoundsBehindFreedVoicesPlayOnAndEndOnTime) {
    Mixer m(30, 4);
    m.enableOutput(true);
    const int blip = m.addSound("blip", 100, constant(100, 0.0f));            // ends in frame 1
    const int hum = m.addSound("hum", 44100, constant(44100, 0.5f));          // one second
    const int purr = m.addSound("purr", 2 * 1470, constant(2 * 1470, 0.25f)); // two frames
    m.play(blip, false, 0);
    m.play(blip, false, 0);
    m.play(hum, false, 0); // the third voice
    m.advanceFrame();      // both blips end
    pullAll(m);
    EXPECT_EQ(m.voicesInUse(), 1);
    EXPECT_TRUE(m.isPlaying(hum));
    m.advanceFrame();
    const std::vector<float> heard = pullAll(m);
    ASSERT_FALSE(heard.empty());
    EXPECT_GT(*std::min_element(heard.begin(), heard.end()), 0.4f) << "the hum is heard";

    m.play(purr, false, 0); // the first voice again
    m.setPitch(hum, 2.0);
    m.stop(hum);
    EXPECT_FALSE(m.isPlaying(hum));
    EXPECT_TRUE(m.isPlaying(purr));
    m.advanceFrame();
    EXPECT_TRUE(m.isPlaying(purr));
    m.advanceFrame();
    EXPECT_FALSE(m.isPlaying(purr)) << "two frames long";
    EXPECT_EQ(m.voicesInUse(), 0);

    // Every voice taken, the last freed first: the others still stop.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(m.play(hum, true, 0));
    m.stop(hum);
    EXPECT_EQ(m.voicesInUse(), 0);
    m.play(purr, true, 0);
    m.play(hum, true, 0);
    m.stopAll();
    EXPECT_FALSE(m.isPlaying(purr));
    EXPECT_FALSE(m.isPlaying(hum));
}

TEST(MixerVoices, StopSilencesEveryCopyOfThatSoundOnly) {
    Mixer m;
    const int meow = m.addSound("meow", 44100, {});
    const int purr = m.addSound("purr", 44100, {});
    m.play(meow, false, 0);
    m.play(meow, true, 0);
    m.play(purr, false, 0);
    EXPECT_EQ(m.voicesInUse(), 3); // several copies may sound together

    m.stop(meow);
    EXPECT_FALSE(m.isPlaying(meow));
    EXPECT_TRUE(m.isPlaying(purr));
    EXPECT_EQ(m.voicesInUse(), 1);

    m.play(meow, false, 0);
    m.stopAll();
    EXPECT_FALSE(m.isPlaying(meow));
    EXPECT_FALSE(m.isPlaying(purr));
    EXPECT_EQ(m.voicesInUse(), 0);
}

TEST(MixerSounds, RegistryAndUnknownIds) {
    Mixer m;
    const int meow = m.addSound("meow", 10, {});
    const int purr = m.addSound("purr", 10, {});
    EXPECT_EQ(m.soundCount(), 2);
    EXPECT_EQ(m.find("purr"), purr);
    EXPECT_EQ(m.name(meow), "meow");
    EXPECT_EQ(m.find("hiss"), -1);
    EXPECT_THROW(m.addSound("meow", 10, {}), std::invalid_argument);
    EXPECT_THROW(m.addSound("neg", -1, {}), std::invalid_argument);
    EXPECT_THROW(m.name(7), std::out_of_range);
    // A missing sound must not bring the game down.
    EXPECT_FALSE(m.play(m.find("hiss"), false, 0));
    EXPECT_FALSE(m.play(99, false, 0));
    EXPECT_FALSE(m.isPlaying(-1));
    m.stop(-1);
    m.setPitch(99, 2.0);
    EXPECT_EQ(m.voicesInUse(), 0);
}

// ---- Rendering and output ---------------------------------------------------------------

TEST(MixerOutput, RendersLazilyOnceAndOnlyWithOutputOn) {
    Mixer m;
    int meowRenders = 0, purrRenders = 0, unusedRenders = 0;
    auto counting = [](int& counter) {
        return [&counter] {
            ++counter;
            return std::vector<float>(44100, 0.5f);
        };
    };
    const int meow = m.addSound("meow", 44100, counting(meowRenders));
    const int purr = m.addSound("purr", 44100, counting(purrRenders));
    m.addSound("unused", 44100, counting(unusedRenders));

    // Headless (tests, replays): no sound is ever synthesised.
    m.play(meow, false, 0);
    m.play(purr, true, 0);
    m.advanceFrame();
    EXPECT_EQ(meowRenders + purrRenders, 0);

    m.enableOutput(true);
    m.play(meow, false, 0);
    EXPECT_EQ(meowRenders, 1);
    m.play(meow, false, 0);
    m.advanceFrame(); // the loop started while headless is rendered now that someone listens
    m.advanceFrame();
    EXPECT_EQ(meowRenders, 1);
    EXPECT_EQ(purrRenders, 1);
    EXPECT_EQ(unusedRenders, 0);
    EXPECT_FALSE(pullAll(m).empty());
}

TEST(MixerOutput, ManyLoudVoicesNeverLeaveFullScale) {
    Mixer m;
    m.enableOutput(true);
    const int up = m.addSound("up", 1000, constant(1000, 1.0f));
    const int down = m.addSound("down", 1000, constant(1000, -1.0f));
    // A broken synth must not reach the speaker either.
    const int broken = m.addSound("broken", 3, [] {
        return std::vector<float>{std::numeric_limits<float>::quiet_NaN(), 40.0f,
                                  -std::numeric_limits<float>::infinity()};
    });
    for (int i = 0; i < 22; ++i) m.play(up, true, 0);
    m.play(broken, true, 0);
    m.setPitch(broken, 0.37);
    m.advanceFrame();
    std::vector<float> out = pullAll(m);
    m.stopAll();
    for (int i = 0; i < 23; ++i) m.play(down, true, 0);
    m.advanceFrame();
    const std::vector<float> low = pullAll(m);
    out.insert(out.end(), low.begin(), low.end());

    ASSERT_EQ(out.size(), 2u * 1470u);
    // Full scale is never reached: the mix stays a quarter of a decibel under it.
    const float ceiling = static_cast<float>(std::pow(10.0, -0.25 / 20));
    float peak = 0.0f;
    for (float x : out) {
        ASSERT_TRUE(std::isfinite(x));
        ASSERT_LE(std::fabs(x), ceiling);
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(peak, 0.9f); // limited, not muted
}

// The limiter bends only what would be too loud: the levels of an ordinary mix
// are left as they are, and louder mixes come out louder, never flattened.
TEST(MixerOutput, TheLimiterLeavesOrdinaryLevelsAndKeepsLouderLouder) {
    auto mixOf = [](float value, int voices) {
        Mixer m;
        m.enableOutput(true);
        const int id = m.addSound("level", 4, constant(4, value));
        for (int i = 0; i < voices; ++i) m.play(id, true, 0);
        m.advanceFrame();
        return pullAll(m).at(100);
    };
    EXPECT_FLOAT_EQ(mixOf(0.375f, 2), 0.75f) << "two loud effects at once pass untouched";
    EXPECT_FLOAT_EQ(mixOf(-0.375f, 2), -0.75f);
    float last = 0.0f;
    for (int voices = 1; voices <= 6; ++voices) { // up to twice the ceiling
        const float level = mixOf(0.3f, voices);
        EXPECT_GT(level, last) << voices << " voices";
        last = level;
    }
}

// ---- Stopping without a click -----------------------------------------------------------

enum class Cut { Stop, StopAll, Stolen };

struct FadeCase {
    const char* what;
    Cut cut;
    int fps;
    double pitch;
    bool loop;
    int length;
    int framesBefore; // frames heard before the cut
};

void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.what;
}

class MixerFade : public ::testing::TestWithParam<FadeCase> {};

// A stopped voice is over for the game at once, but the speaker hears it fade
// over a few milliseconds from exactly where it was, never a step.
TEST_P(MixerFade, AStoppedVoiceFadesOutWhileTheGameSeesItStopped) {
    const FadeCase c = GetParam();
    Mixer m(c.fps, c.cut == Cut::Stolen ? 1 : 24);
    m.enableOutput(true);
    // A steep saw of whole 16-bit steps: a fade that picks up even a fraction of a
    // sample off where the sound was cut comes out at a visibly different level.
    auto steepAt = [](double i) { return (1638 + 50 * std::fmod(i, 400.0)) * kRampStep; };
    const int id = m.addSound("saw", c.length, [&] {
        std::vector<float> s(static_cast<std::size_t>(c.length));
        for (int i = 0; i < c.length; ++i) s[static_cast<std::size_t>(i)] = float(steepAt(i));
        return s;
    });
    const int quiet = m.addSound("quiet", 44100, constant(44100, 0.0f));
    ASSERT_TRUE(m.play(id, c.loop, 0));
    m.setPitch(id, c.pitch);
    std::vector<float> out;
    auto listen = [&] {
        m.advanceFrame();
        const std::vector<float> frame = pullAll(m);
        out.insert(out.end(), frame.begin(), frame.end());
    };
    for (int f = 0; f < c.framesBefore; ++f) listen();
    const std::size_t cut = out.size();

    switch (c.cut) {
    case Cut::Stop:
        m.stop(id);
        break;
    case Cut::StopAll:
        m.stopAll();
        break;
    case Cut::Stolen:
        ASSERT_TRUE(m.play(quiet, false, 0));
        break;
    }
    EXPECT_FALSE(m.isPlaying(id)) << "the game hears the stop at once";
    EXPECT_EQ(m.voicesInUse(), c.cut == Cut::Stolen ? 1 : 0);
    for (int f = 0; f < 3; ++f) listen();
    EXPECT_FALSE(m.isPlaying(id));

    // Where the sound would have been at each output sample, had it played on.
    auto sound = [&](std::size_t j) {
        double pos = static_cast<double>(j) * c.pitch;
        if (c.loop) pos = std::fmod(pos, c.length);
        if (pos >= c.length) return -1.0; // it has ended
        const double i0 = std::floor(pos);
        const double next = i0 + 1 < c.length ? steepAt(i0 + 1) : (c.loop ? steepAt(0) : 0.0);
        return steepAt(i0) + (next - steepAt(i0)) * (pos - i0);
    };
    const std::size_t twoMs = 44100 / 500, tenMs = 44100 / 100;
    double lastGain = 1.0;
    for (std::size_t j = cut; j < out.size(); ++j) {
        const std::size_t k = j - cut;
        const double heard = sound(j);
        if (k >= tenMs || heard < 0) {
            ASSERT_EQ(out[j], 0.0f) << c.what << ": still sounding " << k << " samples on";
            continue;
        }
        const double gain = out[j] / heard;
        if (k == 0) {
            EXPECT_NEAR(gain, 1.0, 1e-3) << c.what << ": the fade starts where the sound was";
        }
        if (k < twoMs) {
            EXPECT_GT(gain, 0.5) << c.what << ": faded too soon, " << k;
        }
        EXPECT_LE(gain, lastGain + 1e-3) << c.what << ": the fade rises again at " << k;
        EXPECT_GT(gain, lastGain - 0.02) << c.what << ": a step in the fade at " << k;
        lastGain = gain;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerFade,
    ::testing::Values(FadeCase{"stop", Cut::Stop, 30, 1.0, false, 44100, 3},
                      FadeCase{"stop all", Cut::StopAll, 30, 1.0, true, 44100, 3},
                      FadeCase{"taken by a new sound", Cut::Stolen, 30, 1.0, false, 44100, 3},
                      // 1520.6… samples a frame: the fade picks up between two samples
                      FadeCase{"29 fps, pitched", Cut::Stop, 29, 1.3, false, 44100, 5},
                      // the loop wraps during its fade
                      FadeCase{"loop wraps while fading", Cut::Stop, 30, 1.0, true, 3000, 2},
                      // a one-shot stopped 100 samples before its end ends there
                      FadeCase{"ends while fading", Cut::Stop, 30, 1.0, false, 3040, 2}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return caseName(info.param.what); });

TEST(MixerStopFade, NothingFadesThatWasNeverHeard) {
    Mixer m;
    const int id = m.addSound("hum", 44100, constant(44100, 0.5f));
    m.play(id, true, 0);
    m.advanceFrame();
    m.stop(id); // headless: nothing was heard, so nothing may come out later
    m.enableOutput(true);
    m.advanceFrame();
    std::vector<float> out = pullAll(m);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));

    // Output switched off in the middle of a fade drops the rest of it.
    m.play(id, true, 0);
    m.advanceFrame();
    m.stop(id);
    m.enableOutput(false);
    m.enableOutput(true);
    pullAll(m);
    m.advanceFrame();
    out = pullAll(m);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
}

TEST(MixerStopFade, ManyStopsInOneFrameStayBounded) {
    // A paw drumming on a button: the same sound started and stopped a hundred
    // times within one frame, on a mixer of four voices. The fades crowd each
    // other out instead of piling up; the output stays in range and dies away.
    Mixer m(30, 4);
    m.enableOutput(true);
    const int id = m.addSound("hum", 44100, constant(44100, 0.6f));
    for (int i = 0; i < 100; ++i) {
        m.play(id, true, 0);
        m.stop(id);
    }
    m.advanceFrame();
    m.advanceFrame();
    m.advanceFrame();
    const std::vector<float> out = pullAll(m);
    ASSERT_FALSE(out.empty());
    for (float x : out) ASSERT_LE(std::fabs(x), 0.97f);
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_EQ(m.voicesInUse(), 0);
}

struct MixCase {
    const char* what;
    int fps;
    int length;
    double pitch;
    bool loop;
};

void PrintTo(const MixCase& c, std::ostream* os) {
    *os << c.what;
}

class MixerMixing : public ::testing::TestWithParam<MixCase> {};

// Every output sample is the sound read at the position the clock gives it, across
// frame boundaries, loop wraps and frame rates whose frames are not whole samples.
TEST_P(MixerMixing, OutputFollowsTheVoicePosition) {
    const MixCase c = GetParam();
    Mixer m(c.fps);
    m.enableOutput(true);
    const int id = m.addSound("ramp", c.length, ramp(c.length));
    m.play(id, c.loop, 0);
    m.setPitch(id, c.pitch);

    std::vector<float> out;
    for (int f = 0; f < c.fps; ++f) { // one second
        m.advanceFrame();
        const std::vector<float> frame = pullAll(m);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    ASSERT_EQ(out.size(), static_cast<std::size_t>(Mixer::kSampleRate)) << c.what;

    for (std::size_t j = 0; j < out.size(); ++j) {
        double pos = static_cast<double>(j) * c.pitch;
        float expected = 0.0f;
        if (c.loop) pos = std::fmod(pos, c.length);
        if (pos < c.length) {
            const double i0 = std::floor(pos);
            const double next = i0 + 1 < c.length ? i0 + 1 : (c.loop ? 0.0 : -1.0);
            const double b = next < 0 ? 0.0 : rampAt(next);
            expected = static_cast<float>(rampAt(i0) + (b - rampAt(i0)) * (pos - i0));
        }
        ASSERT_NEAR(out[j], expected, 1e-6) << c.what << ", sample " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerMixing,
                         ::testing::Values(MixCase{"plain", 30, 20000, 1.0, false},
                                           MixCase{"double speed", 30, 20000, 2.0, false},
                                           MixCase{"interpolated", 30, 20000, 0.75, false},
                                           MixCase{"loop wraps", 30, 1000, 1.0, true},
                                           MixCase{"loop wraps mid-step", 30, 999, 1.3, true},
                                           MixCase{"29 fps", 29, 44100, 1.0, false},
                                           MixCase{"13 fps, loop", 13, 777, 1.1, true}),
                         [](const ::testing::TestParamInfo<MixCase>& info) {
                             return caseName(info.param.what);
                         });

// Rooms set their own speed on entry; the sound must run on unbroken through it.
TEST(MixerOutput, ChangingTheFrameRateKeepsTheSoundContinuous) {
    Mixer m(30);
    m.enableOutput(true);
    const int id = m.addSound("ramp", 44100, ramp(44100));
    m.play(id, false, 0);
    m.advanceFrame();
    m.advanceFrame();
    m.setFramesPerSecond(30); // the same speed again: nothing may be dropped or restarted
    m.setFramesPerSecond(13);
    m.advanceFrame();
    m.setFramesPerSecond(7); // from a frame boundary that falls between two samples
    m.advanceFrame();
    EXPECT_THROW(m.setFramesPerSecond(0), std::invalid_argument);

    const std::vector<float> out = pullAll(m);
    ASSERT_EQ(out.size(), 2u * 1470u + 3393u + 6300u);
    for (std::size_t j = 0; j < out.size(); ++j)
        ASSERT_NEAR(out[j], rampAt(static_cast<double>(j)), 2e-6) << "sample " << j;
}

TEST(MixerOutput, ARenderShorterThanPromisedIsPaddedWithSilence) {
    Mixer m;
    m.enableOutput(true);
    const int id = m.addSound("short", 2000, constant(10, 0.5f));
    m.play(id, false, 0);
    m.advanceFrame();
    const std::vector<float> out = pullAll(m);
    ASSERT_EQ(out.size(), 1470u);
    EXPECT_FLOAT_EQ(out[5], 0.5f);
    EXPECT_FLOAT_EQ(out[100], 0.0f);
    EXPECT_TRUE(m.isPlaying(id)); // the clock keeps the registered length
}

// Sounds are kept as 16-bit samples: each value comes out at the nearest of 65536 steps of
// 1/32768, full scale up one step short of 1, and nothing past full scale either way. Values
// near full scale are heard against a second voice, keeping the mix under the limiter's knee.
TEST(MixerOutput, SoundsAreKeptToTheNearest16BitStep) {
    struct Case {
        float in;
        float against; // a second voice's value; 0 for none
        double out;
    };
    constexpr double kStep = 1.0 / 32768;
    const Case cases[] = {
        {0.5f, 0, 0.5},
        {-0.25f, 0, -0.25},
        {0.3f, 0, 9830 * kStep},                   // 9830.4 steps
        {-0.3f, 0, -9830 * kStep},                 // the nearer step, not the one towards zero
        {0.7f, 0, 22938 * kStep},                  // 22937.6 steps
        {static_cast<float>(0.4 * kStep), 0, 0.0}, // under half a step: silence
        {1.0f, -1.0f, -kStep},                     // the top step against the bottom one
        {-1.0f, 0.5f, -0.5},                       // the bottom step is exact
        {3.0f, -1.0f, -kStep},                     // past full scale: clamped
        {-std::numeric_limits<float>::infinity(), 0, 0.0}, // not a number: silence
    };
    for (const Case& c : cases) {
        Mixer m;
        m.enableOutput(true);
        m.play(m.addSound("level", 4, constant(4, c.in)), true, 0);
        if (c.against != 0) m.play(m.addSound("against", 4, constant(4, c.against)), true, 0);
        m.advanceFrame();
        const std::vector<float> out = pullAll(m);
        ASSERT_EQ(out.size(), 1470u);
        EXPECT_DOUBLE_EQ(out[0], c.out) << "in " << c.in;
        EXPECT_DOUBLE_EQ(out[1000], c.out) << "in " << c.in;
    }
}

TEST(MixerQueue, PullFillsSilenceWhenThereIsNothingQueued) {
    Mixer m;
    std::vector<float> out(2000, 7.0f);
    EXPECT_EQ(m.pull(out.data(), out.size()), 0u); // headless
    for (float x : out) ASSERT_EQ(x, 0.0f);

    m.enableOutput(true);
    const int id = m.addSound("hum", 1000, constant(1000, 0.25f));
    m.play(id, true, 0);
    m.advanceFrame();
    std::fill(out.begin(), out.end(), 7.0f);
    EXPECT_EQ(m.pull(out.data(), out.size()), 1470u); // one frame is real, the rest silence
    EXPECT_FLOAT_EQ(out[1469], 0.25f);
    for (std::size_t i = 1470; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
    EXPECT_EQ(m.pull(out.data(), out.size()), 0u);
}

TEST(MixerQueue, KeepsOnlyTheNewestSixFramesWhenNobodyPulls) {
    Mixer m;
    m.enableOutput(true);
    const int id = m.addSound("ramp", 44100, ramp(44100));
    m.play(id, false, 0);
    for (int f = 0; f < 20; ++f) m.advanceFrame();

    const std::vector<float> out = pullAll(m);
    ASSERT_EQ(out.size(), 6u * 1470u); // latency stays at 200 ms however far the device lags
    EXPECT_NEAR(out.front(), rampAt(14 * 1470), 1e-6);
    EXPECT_NEAR(out.back(), rampAt(20 * 1470 - 1), 1e-6);

    // Switching output off drops what was queued so it cannot come out late.
    m.advanceFrame();
    m.enableOutput(false);
    EXPECT_TRUE(pullAll(m).empty());
}

TEST(MixerQueue, AudioThreadPullsWhileTheGameRuns) {
    Mixer m;
    m.enableOutput(true);
    const int id = m.addSound("hum", 1000, constant(1000, 0.5f));
    m.play(id, true, 0);
    std::atomic<bool> done{false};
    std::atomic<std::size_t> pulled{0};
    std::thread device([&] {
        std::vector<float> buf(512);
        while (!done) {
            pulled += m.pull(buf.data(), buf.size());
            for (float x : buf) {
                if (x != 0.0f && x != 0.5f) std::abort(); // a torn or misplaced sample
            }
        }
    });
    // At least 300 frames, and on until the device thread has had a fair share.
    for (int f = 0; f < 300 || (pulled < 20 * 735 && f < 1000000); ++f) {
        m.advanceFrame();
        if (f == 150) m.setFramesPerSecond(60); // swaps the queue under the device's feet
        std::this_thread::yield();
    }
    done = true;
    device.join();
    EXPECT_GT(pulled.load(), 0u);
}

TEST(MixerCost, AdvanceFrameWithOutputAndAllVoices) {
    Mixer m;
    m.enableOutput(true);
    for (int i = 0; i < 24; ++i) {
        const int id = m.addSound(numbered("v", i), 44100, ramp(44100));
        m.play(id, true, 0);
        m.setPitch(id, 0.8 + 0.03 * i); // interpolating, wrapping, out of step with each other
    }
    std::vector<float> buf(1470);
    for (int f = 0; f < 30; ++f) m.advanceFrame(); // warm up
    constexpr int kFrames = 900;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        m.advanceFrame();
        m.pull(buf.data(), buf.size());
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        kFrames;
    std::cout << "[ cost     ] advanceFrame, 24 voices, output on: " << us << " us/frame\n";
    RecordProperty("us_per_frame", std::to_string(us));
    EXPECT_LT(us, 5000.0); // 15% of a 33 ms frame: only a gross regression trips this
    EXPECT_EQ(m.voicesInUse(), 24);
}

// ---- The device -------------------------------------------------------------------------

// SDL's audio driver is chosen when its audio subsystem starts, so these only
// run when nobody else in this process has started it.
class AudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio already running";
    }
    void TearDown() override { SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr); }
};

TEST_F(AudioDeviceTest, OpensTheDummyDriverAndFeedsIt) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    Mixer m;
    const int id = m.addSound("hum", 1000, constant(1000, 0.5f));
    {
        rt::AudioDevice device;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(device.open(m));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(m.play(id, true, 0));
        m.advanceFrame(); // the output is on: this frame is queued for the device
        // The dummy driver drains a 512-sample buffer about every 12 ms; give it plenty.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<float> left(2000);
        EXPECT_EQ(m.pull(left.data(), left.size()), 0u) << "the device never pulled";
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u); // the device cleaned up the subsystem it started
    // Closed: back to headless, nothing is queued any more.
    m.advanceFrame();
    std::vector<float> out(10);
    EXPECT_EQ(m.pull(out.data(), out.size()), 0u);
}

TEST_F(AudioDeviceTest, WithoutADeviceWarnsOnceAndStaysSilent) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "nonexistent", SDL_HINT_OVERRIDE);
    Mixer m;
    rt::AudioDevice device;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(device.open(m));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("pawplay: no audio device (", 0), 0u) << err;
    EXPECT_NE(err.find("); playing silently\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // The game goes on: the clock works, and nothing is synthesised for nobody.
    int renders = 0;
    const int id = m.addSound("meow", 1000, [&renders] {
        ++renders;
        return std::vector<float>(1000);
    });
    EXPECT_TRUE(m.play(id, false, 0));
    m.advanceFrame();
    EXPECT_FALSE(m.isPlaying(id));
    EXPECT_EQ(renders, 0);
    device.close();
}

} // namespace

namespace {

// Polls until the sound is made, for at most five seconds.
bool madeSoon(const rt::Mixer& m, int id) {
    for (int i = 0; i < 1000 && !m.isMade(id); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m.isMade(id);
}

TEST(MixerPrerender, RendersEverySoundOnceOffTheGameThreadAndPlaysThemAfterwards) {
    rt::Mixer m(30);
    std::atomic<int> renders{0};
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(m.addSound(numbered("s", i), 4410 * (6 - i), [&renders, i] {
            ++renders;
            return std::vector<float>(static_cast<std::size_t>(4410 * (6 - i)), 0.25f);
        }));
    m.enableOutput(true);
    m.prerenderInBackground();
    for (int id : ids) ASSERT_TRUE(madeSoon(m, id));
    for (int id : ids) EXPECT_TRUE(m.play(id, false, 1));
    for (int f = 0; f < 3; ++f) m.advanceFrame();
    std::vector<float> out(1470);
    EXPECT_GT(m.pull(out.data(), out.size()), 0u);
    EXPECT_GT(std::abs(out[100]), 0.0f);
    EXPECT_THROW(m.addSound("late", 10, {}), std::logic_error);
    m.stopAll();
    EXPECT_EQ(renders.load(), 6);
}

// A render held back until the test lets it go (or five seconds pass, so
// that a mixer that waits for it fails instead of hanging).
struct Gate {
    std::atomic<bool> open{false};
    void wait() const {
        for (int i = 0; i < 1000 && !open; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

// The game asks for a sound that is still being made: the frame does not
// wait, the voice counts as playing from that frame and ends when it would
// have, and what is heard joins the sound where the clock has got to.
TEST(MixerHold, ASoundPlayedBeforeItIsMadeKeepsItsClockAndJoinsWhereTheClockIs) {
    constexpr int kLength = 44100; // one second: 30 frames of 1470 samples
    rt::Mixer m(30);
    Gate gate;
    const int id = m.addSound("song", kLength, [&gate] {
        gate.wait();
        return ramp(kLength)();
    });
    m.enableOutput(true);
    m.holdSounds({id});
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(m.play(id, false, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1))
        << "play waited for the sound to be made";
    for (int f = 0; f < 3; ++f) m.advanceFrame();
    EXPECT_TRUE(m.isPlaying(id));
    const std::vector<float> early = pullAll(m);
    ASSERT_EQ(early.size(), 3u * 1470);
    EXPECT_TRUE(std::all_of(early.begin(), early.end(), [](float x) { return x == 0.0f; }))
        << "heard before it was made";

    gate.open = true;
    ASSERT_TRUE(madeSoon(m, id));
    m.advanceFrame();
    const std::vector<float> joined = pullAll(m);
    ASSERT_EQ(joined.size(), 1470u);
    for (std::size_t k = 0; k < joined.size(); k += 97)
        EXPECT_FLOAT_EQ(joined[k], static_cast<float>(rampAt(3 * 1470 + static_cast<double>(k))))
            << "sample " << k << " of frame 4";
    // Frames 5 to 29 still play; the 30th ends it, as for a sound made ahead.
    for (int f = 5; f < 30; ++f) {
        m.advanceFrame();
        EXPECT_TRUE(m.isPlaying(id)) << "frame " << f;
    }
    m.advanceFrame();
    EXPECT_FALSE(m.isPlaying(id));
}

TEST(MixerHold, OnlyHeldSoundsAreMadeAndTheOthersGoOnceNotHeard) {
    rt::Mixer m(30);
    std::atomic<int> renders[3] = {0, 0, 0};
    int ids[3];
    for (int i = 0; i < 3; ++i)
        ids[i] = m.addSound(numbered("s", i), 4410, [&renders, i] {
            ++renders[i];
            return std::vector<float>(4410, 0.25f);
        });
    const int a = ids[0], b = ids[1], c = ids[2];

    // Nobody listens: nothing is made, until someone does.
    m.holdSounds({a, b});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(renders[0] + renders[1] + renders[2], 0);
    m.enableOutput(true);
    ASSERT_TRUE(madeSoon(m, a));
    ASSERT_TRUE(madeSoon(m, b));
    EXPECT_FALSE(m.isMade(c));

    // A sound still heard keeps its samples when the room no longer holds it.
    m.play(b, true, 1);
    m.advanceFrame();
    m.holdSounds({c});
    EXPECT_FALSE(m.isMade(a));
    EXPECT_TRUE(m.isMade(b));
    ASSERT_TRUE(madeSoon(m, c));
    // Stopped, it fades out over a frame, and then goes at the next change.
    m.stop(b);
    m.holdSounds({c});
    EXPECT_TRUE(m.isMade(b)) << "let go while its fade is heard";
    m.advanceFrame();
    m.holdSounds({c});
    EXPECT_FALSE(m.isMade(b));

    // Held again, a sound that went is made again; one kept is not.
    m.holdSounds({a, c});
    ASSERT_TRUE(madeSoon(m, a));
    EXPECT_EQ(renders[0].load(), 2);
    EXPECT_EQ(renders[1].load(), 1);
    EXPECT_EQ(renders[2].load(), 1);

    // A sound played that no room holds is made all the same, and heard.
    m.play(b, false, 1);
    ASSERT_TRUE(madeSoon(m, b));
    m.advanceFrame();
    const std::vector<float> out = pullAll(m);
    ASSERT_FALSE(out.empty());
    EXPECT_GT(std::abs(out.back()), 0.0f);
}

} // namespace
