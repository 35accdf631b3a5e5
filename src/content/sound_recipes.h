#pragma once
// The small synthesiser behind every sound of the game, and the recipes built
// on it. Everything is a function of the sample index and a fixed seed, so a
// sound comes out the same on every launch, machine and sample rate.
//
// Loops are made periodic rather than patched: noise is a hash of the index
// modulo the loop length, every oscillator makes whole cycles over the loop,
// notes that ring past the end are folded back onto the start, and filters are
// run in once over the loop's last stretch so that their state at the first
// sample is the state the last sample leaves behind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content::synth {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTau = 2 * kPi;

using Buffer = std::vector<double>;

// The fractional part, without branches; std::floor is a library call on
// plain x86-64.
inline double frac(double x) {
    const double f = x - static_cast<double>(static_cast<std::int64_t>(x));
    return f + static_cast<double>(f < 0);
}

// sin(2*pi*cycles), good to about 1e-7, without branches; several times
// cheaper than std::sin, which matters because the songs run a few million
// oscillator samples.
inline double sinCycles(double cycles) {
    const double a = frac(cycles) - 0.5; // sin(2 pi cycles) = -sin(2 pi a)
    const double m = std::fabs(a);
    const double z = kTau * std::copysign(std::min(m, 0.5 - m), a); // -pi/2..pi/2, same sine
    const double z2 = z * z;
    return -z *
           (1 + z2 * (-1.0 / 6 + z2 * (1.0 / 120 + z2 * (-1.0 / 5040 +
                                                         z2 * (1.0 / 362880 - z2 / 39916800.0)))));
}

// Noise as a pure function of (seed, index): the same index always gives the
// same value, which is what lets a loop's noise wrap around without a seam.
inline double hashNoise(std::uint64_t seed, std::int64_t index) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0; // -1..1
}

// Random choices made while composing a sound (where a bird sings, how long a
// shout lasts).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : seed_(seed) {}
    double uniform() { return 0.5 * (hashNoise(seed_, count_++) + 1.0); } // 0..1
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    std::uint64_t seed_;
    std::int64_t count_ = 0;
};

inline double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}
inline double lerp(double a, double b, double x) {
    return a + (b - a) * x;
}
inline double smooth(double x) {
    x = clamp01(x);
    return x * x * (3 - 2 * x);
}
// Interpolation in log frequency, so that glides sound even.
inline double glide(double fromHz, double toHz, double x) {
    return fromHz * std::pow(toHz / fromHz, clamp01(x));
}
// The sample at `seconds`; times before the start count as the start.
inline std::size_t samplesAt(double seconds, int sampleRate) {
    return static_cast<std::size_t>(std::max(0L, std::lround(seconds * sampleRate)));
}
inline double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A linear attack into an exponential decay (time constant `decay`).
inline double hit(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A held note: raised-cosine attack, flat while held, raised-cosine release
// that reaches exactly 0 at hold + release.
inline double gate(double t, double attack, double hold, double release) {
    if (t <= 0 || t >= hold + release) return 0;
    double a = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    if (t > hold) a *= 0.5 + 0.5 * std::cos(kPi * (t - hold) / release);
    return a;
}

// PolyBLEP correction for a unit step at phase 0 of a phase in 0..1.
inline double blep(double phase, double dt) {
    if (phase < dt) {
        const double x = phase / dt;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double x = (phase - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

// Band-limited sawtooth and pulse, driven by a phase the caller advances.
struct Osc {
    double phase = 0;
    void advance(double hz, int sampleRate) { phase = frac(phase + hz / sampleRate); }
    double saw(double hz, int sampleRate) const {
        const double dt = std::min(0.5, hz / sampleRate);
        return 2.0 * phase - 1.0 - blep(phase, dt);
    }
    double pulse(double hz, int sampleRate, double width) const {
        const double dt = std::min(0.5, hz / sampleRate);
        const double p2 = frac(phase + (1.0 - width));
        return (phase < width ? 1.0 : -1.0) + blep(phase, dt) - blep(p2, dt) + (1.0 - 2 * width);
    }
    double sine() const { return sinCycles(phase); }
};

struct OnePole {
    double a = 1, z = 0;
    void cutoff(double hz, int sampleRate) { a = 1.0 - std::exp(-kTau * hz / sampleRate); }
    double lowpass(double x) { return z += a * (x - z); }
};

// Trapezoidal state-variable filter: stays stable while its cutoff sweeps.
struct Svf {
    double lp = 0, bp = 0, hp = 0;
    void set(double hz, double q, int sampleRate) {
        hz = std::clamp(hz, 5.0, 0.45 * sampleRate);
        g_ = std::tan(kPi * hz / sampleRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
    }
    void tick(double x) {
        const double v3 = x - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        lp = v2;
        bp = v1;
        hp = x - k_ * v1 - v2;
    }
    // Band-pass normalised to unity gain at the centre.
    double band() const { return bp * k_; }

  private:
    double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Recomputing tan() every sample is wasted work; sweeps are updated this often.
inline constexpr int kControlEvery = 16;

// A smooth curve (an envelope, a glide) evaluated every kControlEvery samples
// and interpolated in between; exp, pow and cos per sample would cost more
// than the oscillators themselves. Call `at` with k = 0, 1, 2, ...
class Curve {
  public:
    template <class F> double at(std::size_t k, int sampleRate, F&& f) {
        if (k % kControlEvery == 0) {
            const double t = static_cast<double>(k) / sampleRate;
            value_ = f(t);
            step_ =
                (f(t + static_cast<double>(kControlEvery) / sampleRate) - value_) / kControlEvery;
            return value_;
        }
        return value_ += step_;
    }

  private:
    double value_ = 0, step_ = 0;
};

// exp(-t / decay), one multiplication per sample.
struct Decay {
    double value = 1, factor = 1;
    Decay(double decay, int sampleRate) : factor(std::exp(-1.0 / (decay * sampleRate))) {}
    double next() {
        const double v = value;
        value *= factor;
        return v;
    }
};

// A sine of fixed frequency by rotating a phasor: a few multiplications per
// sample, exact enough over the length of any note.
struct Phasor {
    double c, s, dc, ds;
    Phasor(double hz, int sampleRate, double phaseCycles = 0)
        : c(std::cos(kTau * phaseCycles)), s(std::sin(kTau * phaseCycles)),
          dc(std::cos(kTau * hz / sampleRate)), ds(std::sin(kTau * hz / sampleRate)) {}
    double next() {
        const double v = s;
        const double c2 = c * dc - s * ds;
        s = s * dc + c * ds;
        c = c2;
        return v;
    }
};

// The length of a loop and the frequencies that fit it.
struct Loop {
    int count;
    int sampleRate;
    double seconds() const { return static_cast<double>(count) / sampleRate; }
    // The nearest frequency that makes a whole number of cycles over the loop.
    double fit(double hz) const { return std::max(1.0, std::round(hz * seconds())) / seconds(); }
    // Time of a fraction of the loop, on the loop's own sample grid.
    double at(double fraction) const { return std::round(fraction * count) / sampleRate; }
};

// Adds everything that rang past the loop's end onto its start.
inline void foldTail(Buffer& b, int count) {
    for (std::size_t i = static_cast<std::size_t>(count); i < b.size(); ++i)
        b[i % static_cast<std::size_t>(count)] += b[i];
    b.resize(static_cast<std::size_t>(count));
}

// Runs a stateful per-sample process over a loop: first over the last `warm`
// samples (output dropped) so the state is what the loop's end leaves, then
// over the whole loop. The process must be periodic in its index.
template <class Process> void runLoop(Buffer& out, int count, int warm, Process&& process) {
    out.assign(static_cast<std::size_t>(count), 0.0);
    warm = std::min(warm, count);
    for (int i = count - warm; i < count; ++i) process(i);
    for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = process(i);
}

// Raised-cosine fades at both ends of a one-shot, so that it starts and ends
// on silence whatever its recipe left there.
void fadeEnds(Buffer& b, int sampleRate, double inSeconds, double outSeconds);
void copyOut(const Buffer& b, float* out, int count);
// A buffer for a sound of `count` samples plus `extraSeconds` of room for tails.
Buffer makeBuffer(int count, int sampleRate, double extraSeconds = 0);

// Building blocks shared by several recipes. Each adds into `b` from `start`
// seconds on; times and lengths in seconds, frequencies in Hz.
struct MeowShape {
    double start, length;
    double f0Start, f0Peak, f0End;
    double peakAt;  // where the pitch tops out, 0..1 of the length
    double formant; // 1 for a grown cat, higher for a kitten
    double gain;
    std::uint64_t seed;
};
void addMeow(Buffer& b, int sampleRate, const MeowShape& m);

struct SqueakShape {
    double start, length;
    double fStart, fPeak, fEnd;
    double flutterHz; // the fast wobble that makes a squeak sound alive
    double gain;
};
void addSqueak(Buffer& b, int sampleRate, const SqueakShape& s);

// A pitch that glides from `fromHz` to `toHz` along an eased curve, with
// gentle attack and release: bird tweets and whistles.
void addChirp(Buffer& b, int sampleRate, double start, double length, double fromHz, double toHz,
              double gain, double harmonic = 0.12);

// A struck metal bar: partials at 1, 2.76 and 5.4 times the pitch.
void addBell(Buffer& b, int sampleRate, double start, double hz, double decay, double gain);

// A soft mallet on a wooden bar: the pitch and a quickly fading overtone.
void addMallet(Buffer& b, int sampleRate, double start, double hz, double decay, double gain);

// A short band-passed noise burst (scratches, paw taps, claps).
void addNoiseBurst(Buffer& b, int sampleRate, double start, double length, double centreHz,
                   double q, double gain, std::uint64_t seed);

// A sine whose pitch falls from `fromHz` to `toHz` (kicks, thumps, booms).
// `drive` above 0 squares the wave off (tanh), giving it the odd harmonics
// through which a tablet's small speaker still lets a low thump be heard.
void addThump(Buffer& b, int sampleRate, double start, double fromHz, double toHz, double sweep,
              double decay, double gain, double drive = 0);

// A tablet speaker gives almost nothing below about 350 Hz: what a sound has
// down there only takes headroom from the part that is heard. Two-pole
// high-passes over a one-shot, and over a loop with its state run in as
// runLoop does, so that the join stays seamless.
void highpass(Buffer& b, int sampleRate, double hz);
void highpassLoop(Buffer& b, int sampleRate, double hz);

// Rounds off the highest peaks (tanh), leaving the quiet part as it is: a
// spiky sound (pulses of a purr, footfalls) then reaches the common loudness
// before its peaks reach the ceiling. `drive` 1 is gentle, 3 is strong.
void saturate(Buffer& b, double drive);

struct PurrShape {
    double rateHz;        // pulses per second
    double breathSeconds; // one breath in and out
    double bodyHz;        // the chest resonance
    double brightHz;      // where the rumble rolls off
    double inhaleLevel;   // loudness of the breath in against the breath out
    double rattleHz;      // the throat's buzz, where a small speaker hears the purr
    double rattle;        // its level against the rumble
    std::uint64_t seed;
};
// Purring over `count` samples; periodic over the whole length when `loop`.
void renderPurr(Buffer& out, int count, int sampleRate, const PurrShape& p, bool loop);

} // namespace content::synth

namespace content::recipes {

void miauw(float* out, int count, int sampleRate);
void mousehit(float* out, int count, int sampleRate);
void mouseSqueak(float* out, int count, int sampleRate);
void nature(float* out, int count, int sampleRate);
void vlinder(float* out, int count, int sampleRate);
void light(float* out, int count, int sampleRate);
void options(float* out, int count, int sampleRate);
void click(float* out, int count, int sampleRate);
void selectSong(float* out, int count, int sampleRate);
void musicForCats(float* out, int count, int sampleRate);
void catPurr(float* out, int count, int sampleRate);
void catPurr2(float* out, int count, int sampleRate);
void catcall(float* out, int count, int sampleRate);
void whistle(float* out, int count, int sampleRate);
void kittenPurr(float* out, int count, int sampleRate);
void mouseSoundLong(float* out, int count, int sampleRate);
void ball(float* out, int count, int sampleRate);
void cheer(float* out, int count, int sampleRate);
void flute(float* out, int count, int sampleRate);
void goal2(float* out, int count, int sampleRate);
void hitFootball(float* out, int count, int sampleRate);
void run1(float* out, int count, int sampleRate);
void run2(float* out, int count, int sampleRate);
void copyCat(float* out, int count, int sampleRate);
void explosion(float* out, int count, int sampleRate);
void gnomeHit(float* out, int count, int sampleRate);
void lose(float* out, int count, int sampleRate);
void shoot(float* out, int count, int sampleRate);
void victory(float* out, int count, int sampleRate);
void whackbomb(float* out, int count, int sampleRate);

} // namespace content::recipes
