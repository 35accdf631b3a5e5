// Cats, kittens and mice: the intro's miaow, the sound board for the cat, and
// the paws of the football cats.

#include "content/sound_recipes.h"

namespace content::recipes {

using namespace synth;

namespace {

void finish(Buffer& b, float* out, int count, int sampleRate, double in, double outSeconds) {
    b.resize(static_cast<std::size_t>(count));
    fadeEnds(b, sampleRate, in, outSeconds);
    copyOut(b, out, count);
}

// A whistled note: a near-pure tone with a breath of noise around it.
void addWhistleNote(Buffer& b, int sampleRate, double start, double length, double fromHz,
                    double toHz, double gain, std::uint64_t seed) {
    double phase = 0;
    Svf breath;
    Curve pitch, amp;
    const double release = std::min(0.04, length * 0.3);
    const std::size_t first = samplesAt(start, sampleRate);
    const std::size_t n = samplesAt(length, sampleRate);
    for (std::size_t k = 0; k < n && first + k < b.size(); ++k) {
        const double f = pitch.at(k, sampleRate, [&](double t) {
            return glide(fromHz, toHz, smooth(t / length)) * (1 + 0.008 * sinCycles(6.5 * t));
        });
        const double a = amp.at(k, sampleRate, [&](double t) {
            return gate(t, std::min(0.025, length * 0.25), length - release, release);
        });
        if (k % kControlEvery == 0) breath.set(f, 9.0, sampleRate);
        phase = frac(phase + f / sampleRate);
        breath.tick(hashNoise(seed, static_cast<std::int64_t>(k)));
        b[first + k] +=
            gain * a * (sinCycles(phase) + 0.04 * sinCycles(2 * phase) + 0.35 * breath.band());
    }
}

// Claws on a floor: a cluster of tiny noise grains, a few milliseconds each.
void addScratch(Buffer& b, int sampleRate, double start, double length, double gain,
                std::uint64_t seed) {
    Rng rng(seed);
    double t = 0;
    int k = 0;
    while (t < length) {
        const double shape = gate(t, length * 0.2, length * 0.7, length * 0.3);
        addNoiseBurst(b, sampleRate, start + t, rng.range(0.003, 0.01), rng.range(2500, 6000), 1.5,
                      gain * shape * rng.range(0.3, 1.0),
                      seed * 1000 + static_cast<std::uint64_t>(k++));
        t += rng.range(0.008, 0.028);
    }
}

struct Paws {
    double thumpFrom, thumpTo, thumpDecay, thumpGain, thumpDrive;
    double brushHz, brushQ, brushLength, brushGain;
    std::uint64_t seed;
};

// Galloping paws, two strides per loop with four footfalls each; the game
// speeds the loop up (pitch 1.6 and 1.8) into a scamper.
void renderPaws(float* out, int count, int sampleRate, const Paws& p) {
    const Loop loop{count, sampleRate};
    Buffer b = makeBuffer(count, sampleRate, 0.2);
    static constexpr double kFalls[] = {0.0, 0.06, 0.16, 0.22};
    static constexpr double kWeight[] = {0.75, 0.6, 1.0, 0.9}; // hind paws land harder
    Rng rng(p.seed);
    for (int stride = 0; stride < 2; ++stride) {
        for (int k = 0; k < 4; ++k) {
            const double t = loop.at((stride * 0.5 + kFalls[k]) / 1.0);
            const double w = kWeight[k] * rng.range(0.85, 1.0);
            addThump(b, sampleRate, t, p.thumpFrom, p.thumpTo, 0.01, p.thumpDecay, p.thumpGain * w,
                     p.thumpDrive);
            addNoiseBurst(b, sampleRate, t, p.brushLength, p.brushHz * rng.range(0.85, 1.15),
                          p.brushQ, p.brushGain * w,
                          p.seed * 100 + static_cast<std::uint64_t>(stride * 4 + k));
        }
    }
    foldTail(b, count);
    highpassLoop(b, sampleRate, 380);
    saturate(b, 2.0);
    copyOut(b, out, count);
}

} // namespace

void miauw(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addMeow(b, sampleRate, {0.02, 0.74, 560, 820, 470, 0.33, 1.0, 1.0, 201});
    finish(b, out, count, sampleRate, 0.005, 0.03);
}

void catcall(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // "Meow, meow?": the second one asks, ending high.
    addMeow(b, sampleRate, {0.02, 0.58, 600, 860, 560, 0.3, 1.0, 1.0, 211});
    addMeow(b, sampleRate, {0.72, 0.72, 600, 900, 760, 0.45, 1.03, 0.95, 212});
    finish(b, out, count, sampleRate, 0.005, 0.03);
}

void catPurr(float* out, int count, int sampleRate) {
    Buffer b;
    renderPurr(b, count, sampleRate, {25.0, 2.0, 160, 520, 0.6, 800, 1.0, 221}, true);
    highpassLoop(b, sampleRate, 300);
    saturate(b, 2.5);
    copyOut(b, out, count);
}

void catPurr2(float* out, int count, int sampleRate) {
    Buffer b;
    renderPurr(b, count, sampleRate, {23.5, 2.4, 130, 450, 0.55, 700, 0.6, 231}, false);
    highpass(b, sampleRate, 300);
    saturate(b, 2.5);
    finish(b, out, count, sampleRate, 0.35, 0.6);
}

void kittenPurr(float* out, int count, int sampleRate) {
    Buffer b;
    renderPurr(b, count, sampleRate, {29.0, 1.3, 260, 1000, 0.7, 1100, 1.0, 241}, false);
    highpass(b, sampleRate, 300);
    saturate(b, 2.5);
    finish(b, out, count, sampleRate, 0.25, 0.5);
}

void whistle(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // "Wheet, whee-oo" and three quick chirps: the call people use to bring a
    // cat running.
    addWhistleNote(b, sampleRate, 0.03, 0.34, 1300, 2500, 0.8, 251);
    addWhistleNote(b, sampleRate, 0.45, 0.46, 2600, 1500, 0.8, 252);
    addWhistleNote(b, sampleRate, 1.0, 0.1, 2200, 2500, 0.6, 253);
    addWhistleNote(b, sampleRate, 1.15, 0.1, 2200, 2600, 0.6, 254);
    addWhistleNote(b, sampleRate, 1.3, 0.13, 2300, 2750, 0.65, 255);
    finish(b, out, count, sampleRate, 0.005, 0.03);
}

void mouseSoundLong(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addScratch(b, sampleRate, 0.05, 0.85, 0.5, 261);
    addSqueak(b, sampleRate, {0.95, 0.12, 3100, 4000, 3400, 31, 0.45});
    addSqueak(b, sampleRate, {1.12, 0.1, 3300, 4100, 3000, 34, 0.4});
    addScratch(b, sampleRate, 1.3, 0.9, 0.45, 262);
    addSqueak(b, sampleRate, {2.3, 0.08, 3600, 4300, 3800, 36, 0.35});
    addSqueak(b, sampleRate, {2.42, 0.08, 3500, 4200, 3600, 36, 0.35});
    addSqueak(b, sampleRate, {2.54, 0.1, 3400, 4000, 3100, 33, 0.4});
    addScratch(b, sampleRate, 2.8, 0.7, 0.5, 263);
    addSqueak(b, sampleRate, {3.55, 0.3, 2900, 3900, 2800, 27, 0.45});
    // More squeaks over the scratching, so that the board's long mouse sound
    // keeps a cat listening all the way through.
    addSqueak(b, sampleRate, {0.3, 0.09, 3400, 4200, 3500, 35, 0.35});
    addSqueak(b, sampleRate, {0.6, 0.12, 3000, 3800, 3200, 30, 0.4});
    addSqueak(b, sampleRate, {1.6, 0.1, 3500, 4300, 3600, 35, 0.35});
    addSqueak(b, sampleRate, {1.9, 0.14, 3100, 3900, 2900, 29, 0.4});
    addSqueak(b, sampleRate, {3.05, 0.09, 3600, 4200, 3700, 36, 0.35});
    addSqueak(b, sampleRate, {3.25, 0.11, 3200, 4000, 3300, 32, 0.4});
    finish(b, out, count, sampleRate, 0.005, 0.05);
}

void run1(float* out, int count, int sampleRate) {
    // Soft pads on turf: a low thud and a short dull brush.
    renderPaws(out, count, sampleRate, {230, 130, 0.025, 0.7, 4.0, 900, 0.9, 0.03, 0.9, 271});
}

void run2(float* out, int count, int sampleRate) {
    // Quicker, crisper steps through grass.
    renderPaws(out, count, sampleRate, {260, 160, 0.012, 0.7, 3.0, 2800, 1.2, 0.04, 0.6, 281});
}

} // namespace content::recipes
