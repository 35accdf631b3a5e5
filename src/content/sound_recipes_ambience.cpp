// Looping beds: the butterfly meadow and the football crowd.

#include "content/sound_recipes.h"

namespace content::recipes {

using namespace synth;

namespace {

// Shouting voices: sawtooth throats with a rise-and-fall "yeah" contour, laid
// into `b` (which has room past the loop for their tails).
void addShouts(Buffer& b, int sampleRate, const Loop& loop, int voices, double minLength,
               double maxLength, double rise, double gain, std::uint64_t seed) {
    Rng rng(seed);
    for (int v = 0; v < voices; ++v) {
        const double start = loop.at(rng.uniform());
        const double length = rng.range(minLength, maxLength);
        const double f0 = rng.uniform() < 0.5 ? rng.range(170, 260) : rng.range(280, 420);
        const double vib = rng.range(4.5, 7.0);
        const double level = gain * rng.range(0.5, 1.0);
        Osc osc;
        Curve pitch, amp;
        const std::size_t first = samplesAt(start, sampleRate);
        const std::size_t n = samplesAt(length, sampleRate);
        for (std::size_t k = 0; k < n && first + k < b.size(); ++k) {
            const double f = pitch.at(k, sampleRate, [&](double t) {
                const double x = t / length;
                const double contour = x < 0.3 ? lerp(0.9, rise, smooth(x / 0.3))
                                               : lerp(rise, 1.0, smooth((x - 0.3) / 0.7));
                return f0 * contour * (1 + 0.02 * sinCycles(vib * t));
            });
            const double a = amp.at(
                k, sampleRate, [&](double t) { return gate(t, 0.06, length * 0.6, length * 0.4); });
            osc.advance(f, sampleRate);
            b[first + k] += level * a * osc.saw(f, sampleRate);
        }
    }
}

// Runs noise and the folded voices through the shape of an open "ah", with
// a slow swell; the result repeats exactly over the loop.
struct CrowdShape {
    double f1, f2, f3; // the vowel
    double noiseLevel; // the murmur of the many, against the few voices one can pick out
    double swellDepth;
    std::uint64_t seed;
};

void crowd(Buffer& out, const Buffer& voices, int count, int sampleRate, const CrowdShape& c) {
    const Loop loop{count, sampleRate};
    const double s1 = loop.fit(0.5), s2 = loop.fit(1.3), s3 = loop.fit(0.17);
    Svf a, e, i3, air;
    a.set(c.f1, 1.3, sampleRate);
    e.set(c.f2, 1.6, sampleRate);
    i3.set(c.f3, 2.2, sampleRate);
    air.set(4500, 0.7, sampleRate);
    Curve swell;
    runLoop(out, count, sampleRate / 2, [&](int i) {
        const double sw = swell.at(static_cast<std::size_t>(i), sampleRate, [&](double t) {
            return 1 -
                   c.swellDepth * (0.5 + 0.2 * sinCycles(s1 * t) + 0.15 * sinCycles(s2 * t + 0.3) +
                                   0.15 * sinCycles(s3 * t + 0.6));
        });
        const double x =
            c.noiseLevel * sw * hashNoise(c.seed, i) + voices[static_cast<std::size_t>(i)];
        a.tick(x);
        e.tick(x);
        i3.tick(x);
        air.tick(a.band() + 0.7 * e.band() + 0.35 * i3.band());
        return air.lp;
    });
}

void addClaps(Buffer& b, int sampleRate, const Loop& loop, int claps, double gain,
              std::uint64_t seed) {
    Rng rng(seed);
    for (int k = 0; k < claps; ++k)
        addNoiseBurst(b, sampleRate, loop.at(rng.uniform()), rng.range(0.012, 0.02),
                      rng.range(1300, 2600), 1.0, gain * rng.range(0.3, 1.0),
                      seed * 1000 + static_cast<std::uint64_t>(k));
}

} // namespace

void nature(float* out, int count, int sampleRate) {
    const Loop loop{count, sampleRate};
    // Wind: noise through a soft band that wanders, in gusts.
    const double w1 = loop.fit(0.125), w2 = loop.fit(0.375), g1 = loop.fit(0.25),
                 g2 = loop.fit(0.625);
    Svf wind, leaves, soft;
    leaves.set(3800, 1.2, sampleRate);
    soft.set(1400, 0.7, sampleRate); // wind is a low sound; keep its hiss down
    int control = 0;
    Curve gusts;
    Buffer bed;
    runLoop(bed, count, sampleRate / 4, [&](int i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (control-- == 0) {
            control = kControlEvery - 1;
            wind.set(520 + 260 * sinCycles(w1 * t) + 120 * sinCycles(w2 * t + 0.2), 0.6,
                     sampleRate);
        }
        const double gust = gusts.at(static_cast<std::size_t>(i), sampleRate, [&](double u) {
            return 0.6 + 0.3 * sinCycles(g1 * u + 0.1) + 0.1 * sinCycles(g2 * u + 0.4);
        });
        const double n = hashNoise(301, i);
        wind.tick(n);
        soft.tick(wind.band());
        leaves.tick(n);
        return gust * (soft.lp + 0.05 * gust * leaves.band()); // leaves rustle in the gusts
    });

    // Birds, some near and some further off.
    Buffer birds = makeBuffer(count, sampleRate, 0.6);
    auto at = [&](double seconds) { return loop.at(seconds / 8.0); };
    addChirp(birds, sampleRate, at(0.6), 0.06, 3500, 5000, 0.5);
    addChirp(birds, sampleRate, at(0.75), 0.07, 3600, 5200, 0.5);
    addChirp(birds, sampleRate, at(1.8), 0.16, 2800, 2850, 0.4); // "fee-bee"
    addChirp(birds, sampleRate, at(2.0), 0.22, 2250, 2200, 0.4);
    for (int k = 0; k < 12; ++k) // a trill
        addChirp(birds, sampleRate, at(3.1 + 0.035 * k), 0.022, 4000, 4800, 0.25 * (1 - k / 16.0));
    for (int k = 0; k < 3; ++k) // "tsee, tsee, tsee"
        addChirp(birds, sampleRate, at(4.4 + 0.13 * k), 0.08, 6000, 4500, 0.3);
    addChirp(birds, sampleRate, at(5.6), 0.16, 2500, 2550,
             0.2); // the other bird answers, further off
    addChirp(birds, sampleRate, at(5.8), 0.22, 2000, 1950, 0.2);
    addChirp(birds, sampleRate, at(6.7), 0.05, 3800, 5400, 0.45);
    addChirp(birds, sampleRate, at(6.82), 0.05, 3900, 5500, 0.4);
    addChirp(birds, sampleRate, at(6.94), 0.09, 5200, 3600, 0.4);
    for (int k = 0; k < 8; ++k) // a trill that runs over the loop's end and on from its start
        addChirp(birds, sampleRate, at(7.8 + 0.04 * k), 0.025, 4400, 5000, 0.15);
    foldTail(birds, count);

    Buffer b(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = 0.65 * bed[i] + 0.4 * birds[i];
    copyOut(b, out, count);
}

void cheer(float* out, int count, int sampleRate) {
    const Loop loop{count, sampleRate};
    Buffer voices = makeBuffer(count, sampleRate, 1.5);
    addShouts(voices, sampleRate, loop, 14, 0.4, 1.2, 1.2, 0.12, 311);
    foldTail(voices, count);
    Buffer b;
    crowd(b, voices, count, sampleRate, {750, 1250, 2600, 0.5, 0.45, 312});
    Buffer claps = makeBuffer(count, sampleRate, 0.1);
    addClaps(claps, sampleRate, loop, 160, 0.35, 313);
    for (int k = 0; k < 2; ++k) // someone whistles through their fingers
        addChirp(claps, sampleRate, loop.at(0.2 + 0.45 * k), 0.35, 2500, 3200, 0.12, 0.05);
    foldTail(claps, count);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] += claps[i];
    copyOut(b, out, count);
}

void goal2(float* out, int count, int sampleRate) {
    const Loop loop{count, sampleRate};
    // The roar: more, longer and higher voices than the match's cheering.
    Buffer voices = makeBuffer(count, sampleRate, 2.5);
    addShouts(voices, sampleRate, loop, 22, 1.2, 2.2, 1.35, 0.12, 321);
    foldTail(voices, count);
    Buffer b;
    crowd(b, voices, count, sampleRate, {850, 1450, 2900, 0.45, 0.25, 322});

    // An air horn, "da, da, daaa", in the first two seconds: the goal pause
    // lasts about that long before the celebration is stopped.
    Buffer horn = makeBuffer(count, sampleRate, 0.2);
    struct Blast {
        double start, length;
    };
    static constexpr Blast kBlasts[] = {{0.05, 0.4}, {0.6, 0.4}, {1.15, 0.9}};
    Osc low, high;
    Svf tone;
    tone.set(3000, 0.8, sampleRate);
    for (std::size_t i = 0; i < horn.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double amp = 0, bend = 1;
        for (const Blast& bl : kBlasts) {
            const double u = t - bl.start;
            amp += gate(u, 0.03, bl.length - 0.08, 0.08);
            if (u > 0 && u < bl.length) bend = 1 - 0.04 * std::exp(-u / 0.04);
        }
        low.advance(311 * bend, sampleRate);
        high.advance(370 * bend, sampleRate);
        tone.tick(low.saw(311 * bend, sampleRate) + high.saw(370 * bend, sampleRate));
        horn[i] = 0.8 * amp * tone.lp;
    }
    foldTail(horn, count);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] += horn[i];
    copyOut(b, out, count);
}

} // namespace content::recipes
