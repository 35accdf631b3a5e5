// The songs and the little tunes: the select screen's song, the calm music
// for cats, the robot cat's boss theme, the victory fanfare and the lose tune.

#include "content/sound_recipes.h"

#include <vector>

namespace content::recipes {

using namespace synth;

namespace {

struct Note {
    double beat, beats;
    int midi;
};

// Beats laid exactly onto a loop, whatever the sample rate: beat k of n starts
// on the sample nearest k/n of the loop, so the last beat runs into the first.
struct Score {
    Loop loop;
    double beats;
    double time(double beat) const { return loop.at(beat / beats); }
    double length(double n) const { return n * loop.seconds() / beats; }
};

// Walks a note's samples; `f(i, k)` gets the buffer index and the sample
// count since the note began.
template <class F> void forNote(Buffer& b, int sampleRate, double start, double length, F&& f) {
    const std::size_t first = samplesAt(start, sampleRate);
    const std::size_t n = samplesAt(length, sampleRate);
    for (std::size_t k = 0; k < n && first + k < b.size(); ++k) f(first + k, k);
}

// A bright, friendly square lead with a late vibrato.
void addLead(Buffer& b, int sampleRate, double start, double length, double hz, double gain) {
    Osc osc;
    Svf f;
    Curve pitch, amp;
    const double release = std::min(0.05, length * 0.3);
    forNote(b, sampleRate, start, length, [&](std::size_t i, std::size_t k) {
        if (k % kControlEvery == 0) {
            const double t = static_cast<double>(k) / sampleRate;
            f.set(std::min(hz * 5, 5000.0) * (0.6 + 0.4 * std::exp(-t / 0.15)), 0.8, sampleRate);
        }
        const double p = pitch.at(k, sampleRate, [&](double t) {
            return hz * (1 + 0.006 * smooth((t - 0.12) / 0.1) * sinCycles(5.5 * t));
        });
        const double a = amp.at(k, sampleRate, [&](double t) {
            return gate(t, 0.008, length - release, release) * (0.75 + 0.25 * std::exp(-t / 0.2));
        });
        osc.advance(p, sampleRate);
        f.tick(0.7 * osc.pulse(p, sampleRate, 0.3) + 0.3 * osc.saw(p, sampleRate));
        b[i] += gain * a * f.lp;
    });
}

// A round plucked bass; `bite` opens the filter on the attack (the boss
// theme's bass growls, the select song's only bounces).
void addBass(Buffer& b, int sampleRate, double start, double length, double hz, double gain,
             double bite) {
    Osc osc;
    Svf f;
    Curve amp;
    const double release = std::min(0.04, length * 0.3);
    forNote(b, sampleRate, start, length, [&](std::size_t i, std::size_t k) {
        if (k % kControlEvery == 0) {
            const double t = static_cast<double>(k) / sampleRate;
            f.set(hz * 3 + 200 + bite * std::exp(-t / 0.08), 1.0 + bite / 1000, sampleRate);
        }
        const double a = amp.at(k, sampleRate, [&](double t) {
            return gate(t, 0.004, length - release, release) * (0.6 + 0.4 * std::exp(-t / 0.12));
        });
        osc.advance(hz, sampleRate);
        f.tick(osc.saw(hz, sampleRate));
        b[i] += gain * a * (0.55 * osc.sine() + 0.45 * f.lp);
    });
}

// Brass: two slightly detuned saws; the filter opens as the note speaks, and
// with `wah` opens and closes again over the note.
void addBrass(Buffer& b, int sampleRate, double start, double length, double hz, double gain,
              double bright, double wah = 0, double droop = 1) {
    Osc o1, o2;
    Svf f;
    Curve pitch, amp;
    const double release = std::min(0.12, length * 0.3);
    forNote(b, sampleRate, start, length, [&](std::size_t i, std::size_t k) {
        if (k % kControlEvery == 0) {
            const double t = static_cast<double>(k) / sampleRate;
            const double open =
                1 - std::exp(-t / 0.04) + wah * std::sin(kPi * std::min(1.0, t / length * 1.2));
            f.set(hz * (1.2 + bright * open), 0.9, sampleRate);
        }
        const double p = pitch.at(k, sampleRate, [&](double t) {
            const double scoop = 1 - 0.03 * std::exp(-t / 0.03);
            const double depth = droop < 1 ? 0.02 : 0.005; // a sad note wobbles more
            const double vib = 1 + depth * smooth((t - 0.12) / 0.12) * sinCycles(5.6 * t);
            return hz * scoop * vib *
                   glide(1.0, droop, smooth((t - 0.6 * length) / (0.4 * length)));
        });
        const double a = amp.at(k, sampleRate,
                                [&](double t) { return gate(t, 0.03, length - release, release); });
        o1.advance(p * 1.003, sampleRate);
        o2.advance(p * 0.997, sampleRate);
        f.tick(o1.saw(p * 1.003, sampleRate) + o2.saw(p * 0.997, sampleRate));
        b[i] += gain * a * f.lp;
    });
}

// Soft pad tones, all with one envelope: for each pitch a chorus of two
// sines and a little octave.
void addPad(Buffer& b, int sampleRate, double start, double hold, const std::vector<double>& hz,
            double gain, double attack, double release) {
    std::vector<Phasor> voices;
    for (double f : hz) {
        voices.emplace_back(f, sampleRate);
        voices.emplace_back(f * 1.0035, sampleRate, 0.25);
    }
    Curve amp;
    forNote(b, sampleRate, start, hold + release, [&](std::size_t i, std::size_t k) {
        const double a =
            amp.at(k, sampleRate, [&](double t) { return gate(t, attack, hold, release); });
        double v = 0;
        for (std::size_t j = 0; j < voices.size(); j += 2) {
            Phasor& p = voices[j];
            v += 0.4 * p.s * p.c; // the octave: sin 2x = 2 sin x cos x
            v += p.next() + voices[j + 1].next();
        }
        b[i] += gain * 0.5 * a * v;
    });
}

// A gentle tone that slides into its pitch, as cats' own voices do.
void addSlide(Buffer& b, int sampleRate, double start, double length, double fromHz, double toHz,
              double gain) {
    double phase = 0;
    Curve pitch, amp;
    forNote(b, sampleRate, start, length, [&](std::size_t i, std::size_t k) {
        const double f = pitch.at(k, sampleRate, [&](double t) {
            return glide(fromHz, toHz, smooth(t / (0.3 * length)));
        });
        const double a = amp.at(k, sampleRate, [&](double t) {
            return gate(t, 0.08, length * 0.4, length * 0.6) * std::exp(-t / length);
        });
        phase = frac(phase + f / sampleRate);
        b[i] += gain * a * (sinCycles(phase) + 0.08 * sinCycles(2 * phase));
    });
}

// The robot's copy of a phrase: coarse steps and a mechanical tremolo.
void addRobot(Buffer& b, int sampleRate, double start, double length, double hz, double gain) {
    Osc osc;
    OnePole soft;
    soft.cutoff(5000, sampleRate);
    const std::size_t hold = static_cast<std::size_t>(std::max(1, sampleRate / 5500));
    double held = 0;
    const double release = std::min(0.03, length * 0.3);
    Curve amp;
    forNote(b, sampleRate, start, length, [&](std::size_t i, std::size_t k) {
        osc.advance(hz, sampleRate);
        if (k % hold == 0) {
            const double t = static_cast<double>(k) / sampleRate;
            const double v =
                (0.5 * osc.pulse(hz, sampleRate, 0.5) + 0.5 * osc.saw(hz, sampleRate)) *
                (0.6 + 0.4 * sinCycles(60 * t));
            held = std::round(v * 6) / 6;
        }
        const double a = amp.at(
            k, sampleRate, [&](double t) { return gate(t, 0.004, length - release, release); });
        b[i] += gain * a * soft.lowpass(held);
    });
}

// The drums and the chord stabs repeat unchanged, so each is synthesised
// once and dropped in wherever it plays.
struct Sample {
    Buffer sound;
    void play(Buffer& b, int sampleRate, double start, double gain) const {
        const std::size_t first = samplesAt(start, sampleRate);
        for (std::size_t k = 0; k < sound.size() && first + k < b.size(); ++k)
            b[first + k] += gain * sound[k];
    }
};

template <class F> Sample prerender(int sampleRate, double seconds, F&& f) {
    Sample s{Buffer(samplesAt(seconds, sampleRate), 0.0)};
    f(s.sound);
    return s;
}

struct Kit {
    Sample kick, snare, hat;
    explicit Kit(int sampleRate)
        : kick(
              prerender(sampleRate, 0.72,
                        [&](Buffer& b) { addThump(b, sampleRate, 0, 130, 50, 0.025, 0.12, 1.0); })),
          snare(prerender(sampleRate, 0.25,
                          [&](Buffer& b) {
                              addNoiseBurst(b, sampleRate, 0, 0.14, 1800, 0.8, 1.0, 401);
                              addThump(b, sampleRate, 0, 230, 180, 0.02, 0.04, 0.4);
                          })),
          hat(prerender(sampleRate, 0.04, [&](Buffer& b) {
              addNoiseBurst(b, sampleRate, 0, 0.04, 8000, 0.9, 1.0, 402);
          })) {}
};

double hz(int midi) {
    return midiHz(midi);
}

} // namespace

void selectSong(float* out, int count, int sampleRate) {
    // Sixteen bars in C, a lively oom-pah under a whistleable tune; the last
    // bar leads back into the first.
    const Score s{{count, sampleRate}, 64};
    static constexpr Note kTune[] = {
        {0, 1, 67},   {1, 1, 72},     {2, 1, 76},     {3, 1, 79},               // C
        {4, 1.5, 81}, {5.5, .5, 79},  {6, 1, 76},     {7, 1, 72},               // Am
        {8, 1, 77},   {9, 1, 81},     {10, 1, 79},    {11, 1, 77},              // F
        {12, 1, 76},  {13, 1, 74},    {14, 1, 71},    {15, 1, 67},              // G
        {16, 1, 72},  {17, 1, 76},    {18, 1, 79},    {19, 1, 84},              // C
        {20, .5, 83}, {20.5, .5, 81}, {21, 1, 79},    {22, 1, 76}, {23, 1, 81}, // Am
        {24, 1, 77},  {25, 1, 81},    {26, 1, 79},    {27, 1, 83},              // F G
        {28, 2, 84},  {30, 1, 79},                                              // C
        {32, 1, 81},  {33, .5, 81},   {33.5, .5, 79}, {34, 1, 77}, {35, 1, 81}, // F
        {36, 1, 79},  {37, .5, 79},   {37.5, .5, 77}, {38, 1, 76}, {39, 1, 74}, // G
        {40, 1, 76},  {41, 1, 79},    {42, 1, 83},    {43, 1, 79},              // Em
        {44, 2, 81},  {46, 1, 84},    {47, 1, 81},                              // Am
        {48, 1, 77},  {49, .5, 76},   {49.5, .5, 77}, {50, 1, 81}, {51, 1, 84}, // F
        {52, 1, 83},  {53, .5, 81},   {53.5, .5, 79}, {54, 1, 74}, {55, 1, 79}, // G
        {56, 1, 77},  {57, 1, 76},    {58, 1, 74},    {59, 1, 71},              // Dm G
        {60, 2, 72},  {62, 1, 76},    {63, 1, 74}, // C, back to the top
    };
    // One chord per half bar: bass root and the three notes of the off-beat stabs.
    struct Chord {
        int root;
        int tones[3];
    };
    static constexpr Chord kChords[6] = {
        {48, {60, 64, 67}}, // C
        {45, {57, 60, 64}}, // Am
        {41, {57, 60, 65}}, // F
        {43, {55, 59, 62}}, // G
        {40, {55, 59, 64}}, // Em
        {38, {57, 62, 65}}, // Dm
    };
    static constexpr int kHalves[32] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 3, 0, 0,
                                        2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 5, 3, 0, 0};
    Sample stabs[6];
    for (int k = 0; k < 6; ++k)
        stabs[k] = prerender(sampleRate, 0.84, [&](Buffer& sb) {
            for (int tone : kChords[k].tones) addMallet(sb, sampleRate, 0, hz(tone), 0.12, 1.0);
        });

    Buffer b = makeBuffer(count, sampleRate, 1.5);
    for (const Note& n : kTune) {
        addLead(b, sampleRate, s.time(n.beat), s.length(n.beats) * 0.92, hz(n.midi), 0.28);
        if (n.beat >= 32) // the second half sparkles: a glockenspiel doubles the tune
            addBell(b, sampleRate, s.time(n.beat), hz(n.midi + 12), 0.12, 0.05);
    }
    for (int h = 0; h < 32; ++h) {
        const Chord& c = kChords[kHalves[h]];
        const double beat = h * 2.0;
        // Oom: the root, then the fifth below on the second half of a held chord.
        const bool second = h % 2 == 1 && kHalves[h - 1] == kHalves[h];
        addBass(b, sampleRate, s.time(beat), s.length(0.9), hz(second ? c.root - 5 : c.root), 0.5,
                300);
        if (h % 4 == 3)
            addBass(b, sampleRate, s.time(beat + 1.5), s.length(0.4), hz(c.root + 7), 0.35, 300);
        // Pah: a soft chord on the off-beat.
        stabs[kHalves[h]].play(b, sampleRate, s.time(beat + 1), 0.09);
    }
    const Kit kit(sampleRate);
    for (int beat = 0; beat < 64; ++beat) {
        if (beat % 2 == 0)
            kit.kick.play(b, sampleRate, s.time(beat), 0.6);
        else
            kit.snare.play(b, sampleRate, s.time(beat), 0.22);
        kit.hat.play(b, sampleRate, s.time(beat), 0.06);
        kit.hat.play(b, sampleRate, s.time(beat + 0.5), 0.1);
    }
    // A little roll into the top.
    kit.snare.play(b, sampleRate, s.time(63.5), 0.16);
    kit.snare.play(b, sampleRate, s.time(63.75), 0.2);
    foldTail(b, count);
    copyOut(b, out, count);
}

void musicForCats(float* out, int count, int sampleRate) {
    // Slow and soft: six chords of four seconds, long overlapping pads, a low
    // hum and a few high tones that slide into place, in the range of a
    // cat's own voice.
    const Score s{{count, sampleRate}, 24};
    static constexpr int kChords[6][5] = {
        {36, 60, 64, 67, 71}, // Cmaj7
        {33, 57, 60, 64, 67}, // Am7
        {29, 57, 60, 64, 65}, // Fmaj7
        {31, 55, 59, 62, 64}, // G6
        {28, 55, 59, 62, 64}, // Em7
        {29, 57, 60, 65, 69}, // F
    };
    Buffer b = makeBuffer(count, sampleRate, 4.0);
    for (int c = 0; c < 6; ++c) {
        const double start = s.time(c * 4.0);
        const double hold = s.length(4.0);
        addPad(b, sampleRate, start, hold, {hz(kChords[c][0])}, 0.35, 1.2, 2.0);
        addPad(b, sampleRate, start, hold,
               {hz(kChords[c][1]), hz(kChords[c][2]), hz(kChords[c][3]), hz(kChords[c][4])}, 0.12,
               1.5, 2.5);
    }
    static constexpr Note kTones[] = {
        {0.5, 2.5, 79},  {3, 1.5, 76},  {4.5, 3, 76},  {7.5, 1.5, 72}, {9, 3, 72},    {12, 2, 74},
        {13.5, 2.5, 79}, {16.5, 3, 83}, {19, 1.5, 79}, {20.5, 3, 81},  {23, 1.5, 84},
    };
    for (const Note& n : kTones)
        addSlide(b, sampleRate, s.time(n.beat), s.length(n.beats) + 0.8, hz(n.midi - 1) * 0.97,
                 hz(n.midi), 0.11);
    foldTail(b, count);
    copyOut(b, out, count);
}

void copyCat(float* out, int count, int sampleRate) {
    // The robot cat's theme: a phrase, and the robot copying it bar for bar,
    // over a driving bass in A minor.
    const Score s{{count, sampleRate}, 32};
    static constexpr Note kCalls[] = {
        {0, .5, 69},     {.5, .5, 72},   {1, .5, 76},    {1.5, .5, 81},  {2, .75, 79},
        {2.75, .75, 76}, {3.5, .5, 72},  {8, .5, 77},    {8.5, .5, 76},  {9, .5, 72},
        {9.5, .5, 69},   {10, 1, 72},    {11, .5, 77},   {11.5, .5, 81}, {16, .5, 74},
        {16.5, .5, 77},  {17, .5, 81},   {17.5, .5, 77}, {18, .5, 74},   {18.5, .5, 72},
        {19, 1, 69},     {24, .5, 71},   {24.5, .5, 68}, {25, .5, 71},   {25.5, .5, 74},
        {26, .5, 76},    {26.5, .5, 74}, {27, .5, 71},   {27.5, .5, 68},
    };
    static constexpr int kRoots[8] = {33, 33, 29, 29, 26, 26, 28, 28}; // A A F F D D E E
    static constexpr int kPads[4][3] = {{57, 60, 64}, {57, 60, 65}, {57, 62, 65}, {56, 59, 64}};
    Buffer b = makeBuffer(count, sampleRate, 1.0);
    for (const Note& n : kCalls) {
        addLead(b, sampleRate, s.time(n.beat), s.length(n.beats) * 0.9, hz(n.midi), 0.22);
        addRobot(b, sampleRate, s.time(n.beat + 4), s.length(n.beats) * 0.85, hz(n.midi), 0.16);
    }
    static constexpr int kBassLine[8] = {0, 0, 12, 0, 0, 12, 10, 12};
    for (int bar = 0; bar < 8; ++bar) {
        for (int e = 0; e < 8; ++e)
            addBass(b, sampleRate, s.time(bar * 4 + e * 0.5), s.length(0.45),
                    hz(kRoots[bar] + kBassLine[e]), 0.45, 1800);
        if (bar % 2 == 0)
            addPad(b, sampleRate, s.time(bar * 4), s.length(7.6),
                   {hz(kPads[bar / 2][0]), hz(kPads[bar / 2][1]), hz(kPads[bar / 2][2])}, 0.05, 0.3,
                   0.3);
    }
    const Kit kit(sampleRate);
    for (int beat = 0; beat < 32; ++beat) {
        kit.kick.play(b, sampleRate, s.time(beat), 0.55);
        if (beat % 2 == 1) kit.snare.play(b, sampleRate, s.time(beat), 0.3);
        for (int q = 0; q < 4; ++q)
            kit.hat.play(b, sampleRate, s.time(beat + 0.25 * q), q == 2 ? 0.09 : 0.05);
    }
    foldTail(b, count);
    copyOut(b, out, count);
}

void victory(float* out, int count, int sampleRate) {
    // "Ta, ta, ta, taaa" on the winner sign's four pulses, half a second
    // apart, each with a drum and a cymbal; the last one holds a big C chord.
    Buffer b = makeBuffer(count, sampleRate);
    static constexpr int kMelody[4] = {72, 76, 79, 84};
    static constexpr int kHarmony[4][2] = {{64, 67}, {67, 72}, {72, 76}, {76, 79}};
    for (int k = 0; k < 4; ++k) {
        const double t = 0.5 * k;
        const double len = k < 3 ? 0.38 : 0.85;
        addBrass(b, sampleRate, t, len, hz(kMelody[k]), 0.3, 5.0);
        for (int h : kHarmony[k]) addBrass(b, sampleRate, t, len, hz(h), 0.17, 4.0);
        addThump(b, sampleRate, t, 120, 70, 0.03, 0.12, 0.5);
        addNoiseBurst(b, sampleRate, t, k < 3 ? 0.25 : 0.85, 7000, 0.6, k < 3 ? 0.12 : 0.2,
                      1000 + static_cast<std::uint64_t>(k));
        if (k > 0) // a quick pick-up into each hit
            addBrass(b, sampleRate, t - 0.09, 0.08, hz(kMelody[k] - 2), 0.15, 4.0);
    }
    addBrass(b, sampleRate, 1.5, 0.85, hz(48), 0.25, 3.0);
    for (int k = 0; k < 6; ++k)
        addBell(b, sampleRate, 1.55 + 0.06 * k, hz(84 + (k % 3) * 4 + (k / 3) * 12), 0.15, 0.06);
    b.resize(static_cast<std::size_t>(count));
    fadeEnds(b, sampleRate, 0.002, 0.15);
    copyOut(b, out, count);
}

void lose(float* out, int count, int sampleRate) {
    // The sad trombone: four notes sinking by semitones, "wah, wah, wah,
    // waaah", the last one wobbling and drooping.
    Buffer b = makeBuffer(count, sampleRate);
    static constexpr int kNotes[4] = {62, 61, 60, 59};
    for (int k = 0; k < 3; ++k)
        addBrass(b, sampleRate, 0.02 + 0.33 * k, 0.3, hz(kNotes[k]), 0.5, 3.5, 2.5);
    addBrass(b, sampleRate, 1.0, 0.48, hz(kNotes[3]), 0.5, 3.5, 2.5, 0.94);
    // The notes' fundamentals lie under what a tablet plays; the brass's
    // overtones carry the tune, so they are what the level is set by.
    highpass(b, sampleRate, 200);
    b.resize(static_cast<std::size_t>(count));
    fadeEnds(b, sampleRate, 0.002, 0.02);
    copyOut(b, out, count);
}

} // namespace content::recipes
