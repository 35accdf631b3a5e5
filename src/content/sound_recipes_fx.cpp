// Short effects: catches, buttons, the ball, the bombs and the robot cat.

#include "content/sound_recipes.h"

namespace content::recipes {

using namespace synth;

namespace {

// A noise rush through a low-pass that closes from `fromHz` to `toHz`, the
// body of every explosion in the game.
void addRush(Buffer& b, int sampleRate, double fromHz, double toHz, double close, double decay,
             double gain, std::uint64_t seed) {
    Svf f;
    int control = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (control-- == 0) {
            control = kControlEvery - 1;
            f.set(toHz + (fromHz - toHz) * std::exp(-t / close), 0.9, sampleRate);
        }
        f.tick(hashNoise(seed, static_cast<std::int64_t>(i)));
        b[i] += gain * (0.75 * hit(t, 0.004, decay) + 0.25 * hit(t, 0.02, decay * 2.5)) * f.lp;
    }
}

void addCrackles(Buffer& b, int sampleRate, int n, double from, double to, double gain,
                 std::uint64_t seed) {
    Rng rng(seed);
    for (int k = 0; k < n; ++k) {
        const double t = rng.range(from, to);
        const double fall = 1 - (t - from) / (to - from);
        addNoiseBurst(b, sampleRate, t, rng.range(0.006, 0.018), rng.range(1200, 3800), 1.2,
                      gain * fall * rng.range(0.5, 1.0),
                      seed + 100 + static_cast<std::uint64_t>(k));
    }
}

void finish(Buffer& b, float* out, int count, int sampleRate, double in, double outSeconds) {
    b.resize(static_cast<std::size_t>(count));
    fadeEnds(b, sampleRate, in, outSeconds);
    copyOut(b, out, count);
}

} // namespace

void mousehit(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addThump(b, sampleRate, 0.0, 950, 240, 0.012, 0.03, 0.9); // the pop
    addNoiseBurst(b, sampleRate, 0.0, 0.015, 2500, 0.7, 0.4, 31);
    addBell(b, sampleRate, 0.035, 2093.0, 0.06, 0.18);
    addSqueak(b, sampleRate, {0.05, 0.22, 2600, 3800, 3100, 28, 0.5});
    finish(b, out, count, sampleRate, 0.001, 0.04);
}

void mouseSqueak(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addSqueak(b, sampleRate, {0.01, 0.11, 3000, 3900, 3300, 32, 0.6});
    addSqueak(b, sampleRate, {0.15, 0.13, 2900, 3600, 2700, 30, 0.55});
    finish(b, out, count, sampleRate, 0.002, 0.02);
}

void vlinder(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // A rising sparkle of G, C, E, G over the top, then a few stray twinkles.
    static constexpr double kNotes[] = {1568.0, 2093.0, 2637.0, 3136.0};
    for (int k = 0; k < 4; ++k)
        addBell(b, sampleRate, 0.005 + 0.04 * k, kNotes[k], 0.09 - 0.01 * k, 0.5 - 0.05 * k);
    Rng rng(41);
    for (int k = 0; k < 7; ++k)
        addBell(b, sampleRate, rng.range(0.08, 0.32), rng.range(3200, 6000), 0.03, 0.12);
    finish(b, out, count, sampleRate, 0.001, 0.06);
}

void light(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // A zap that falls from bright to low, over a hiss of light.
    Osc osc;
    Svf tone;
    tone.set(6000, 0.7, sampleRate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double f = glide(2400, 280, t / 0.26);
        osc.advance(f, sampleRate);
        tone.tick(0.6 * osc.pulse(f, sampleRate, 0.5) + 0.4 * osc.saw(f, sampleRate));
        b[i] += 0.45 * hit(t, 0.003, 0.09) * tone.lp * (0.7 + 0.3 * sinCycles(f * 1.5 * t));
    }
    addNoiseBurst(b, sampleRate, 0.0, 0.28, 6500, 0.8, 0.35, 51);
    addBell(b, sampleRate, 0.0, 1760.0, 0.07, 0.3);
    finish(b, out, count, sampleRate, 0.001, 0.04);
}

void options(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addMallet(b, sampleRate, 0.0, 784.0, 0.05, 0.6);
    addMallet(b, sampleRate, 0.075, 1046.5, 0.07, 0.7);
    finish(b, out, count, sampleRate, 0.001, 0.03);
}

void click(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addNoiseBurst(b, sampleRate, 0.0, 0.012, 3500, 1.2, 0.8, 61);
    addThump(b, sampleRate, 0.0, 1800, 1200, 0.005, 0.006, 0.5);
    addThump(b, sampleRate, 0.0, 420, 380, 0.01, 0.01, 0.2);
    finish(b, out, count, sampleRate, 0.0005, 0.01);
}

void ball(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addThump(b, sampleRate, 0.0, 190, 60, 0.02, 0.05, 1.0, 3.0);
    addNoiseBurst(b, sampleRate, 0.0, 0.02, 1200, 0.8, 0.7, 71);      // the leather slap
    addThump(b, sampleRate, 0.004, 560, 470, 0.02, 0.065, 0.35, 1.5); // the ball rings a little
    highpass(b, sampleRate, 300);
    saturate(b, 1.5);
    finish(b, out, count, sampleRate, 0.001, 0.02);
}

void hitFootball(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // A hollow metal post: inharmonic partials that die quickly, over a thud.
    static constexpr double kHz[] = {523, 1287, 2210, 3390};
    static constexpr double kAmp[] = {1.0, 0.6, 0.4, 0.25};
    static constexpr double kDecay[] = {0.09, 0.06, 0.04, 0.03};
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double v = 0;
        for (int k = 0; k < 4; ++k)
            if (kHz[k] < 0.45 * sampleRate)
                v += kAmp[k] * std::exp(-t / kDecay[k]) * sinCycles(kHz[k] * t);
        b[i] += 0.35 * (1 - std::exp(-t / 0.0006)) * v;
    }
    addThump(b, sampleRate, 0.0, 200, 90, 0.01, 0.03, 0.6, 2.5);
    addNoiseBurst(b, sampleRate, 0.0, 0.01, 3000, 1.0, 0.35, 81);
    highpass(b, sampleRate, 250);
    finish(b, out, count, sampleRate, 0.001, 0.03);
}

void explosion(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // Soft: the rush starts muffled and the boom is round, a cartoon puff
    // more than a blast. The boom is heard through its overtones and the rush
    // settles where a tablet still plays it, not in a rumble under it.
    addRush(b, sampleRate, 2500, 600, 0.3, 0.45, 0.9, 91);
    addThump(b, sampleRate, 0.0, 160, 90, 0.06, 0.22, 0.9, 3.0);
    addCrackles(b, sampleRate, 12, 0.03, 0.4, 0.25, 92);
    highpass(b, sampleRate, 300);
    finish(b, out, count, sampleRate, 0.002, 0.08);
}

void whackbomb(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addNoiseBurst(b, sampleRate, 0.0, 0.03, 3000, 0.6, 0.45, 101); // the crack
    addRush(b, sampleRate, 3000, 600, 0.25, 0.5, 0.9, 102);
    addThump(b, sampleRate, 0.0, 200, 100, 0.04, 0.22, 1.0, 3.0);
    addCrackles(b, sampleRate, 10, 0.02, 0.3, 0.2, 103);
    highpass(b, sampleRate, 300);
    saturate(b, 2.0);
    finish(b, out, count, sampleRate, 0.001, 0.08);
}

void gnomeHit(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    addThump(b, sampleRate, 0.0, 640, 290, 0.035, 0.09, 0.9); // "bonk": the pitch drops
    addThump(b, sampleRate, 0.0, 1700, 800, 0.02, 0.03, 0.3);
    addNoiseBurst(b, sampleRate, 0.0, 0.015, 1800, 1.5, 0.4, 111); // the knock
    finish(b, out, count, sampleRate, 0.001, 0.03);
}

void shoot(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // The rocket leaves with a pop and a whoosh that rises as it speeds up.
    Svf air, rumble;
    rumble.set(300, 0.7, sampleRate);
    int control = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (control-- == 0) {
            control = kControlEvery - 1;
            air.set(glide(500, 3500, t / 0.35), 1.5, sampleRate);
        }
        const double n = hashNoise(121, static_cast<std::int64_t>(i));
        air.tick(n);
        rumble.tick(n);
        const double whoosh = smooth(t / 0.06) * std::exp(-std::max(0.0, t - 0.12) / 0.12);
        b[i] += 0.9 * whoosh * air.band() + 0.5 * hit(t, 0.01, 0.1) * rumble.lp;
    }
    addThump(b, sampleRate, 0.0, 300, 90, 0.02, 0.04, 0.5);
    addChirp(b, sampleRate, 0.02, 0.35, 300, 900, 0.08);
    finish(b, out, count, sampleRate, 0.001, 0.06);
}

void flute(float* out, int count, int sampleRate) {
    Buffer b = makeBuffer(count, sampleRate);
    // A referee's pea whistle, "tweet, tweeeet": the pea rattles the pitch
    // and loudness about 38 times a second.
    struct Blast {
        double start, length;
    };
    static constexpr Blast kBlasts[] = {{0.02, 0.2}, {0.32, 0.63}};
    double phase = 0;
    Svf breath;
    breath.set(2900, 6.0, sampleRate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double amp = 0;
        for (const Blast& bl : kBlasts) amp += gate(t - bl.start, 0.015, bl.length - 0.04, 0.04);
        const double rattle = sinCycles(38 * t);
        const double f = 2900 * (1 + 0.035 * rattle);
        phase = frac(phase + f / sampleRate);
        breath.tick(hashNoise(131, static_cast<std::int64_t>(i)));
        b[i] += amp * (0.75 + 0.25 * rattle) *
                (0.6 * sinCycles(phase) + 0.09 * sinCycles(2 * phase) + 0.3 * breath.band());
    }
    finish(b, out, count, sampleRate, 0.002, 0.02);
}

} // namespace content::recipes
