/*
 * Synthesises sound effects into a Buffer of doubles. The add functions each mix one event in with
 * `+=` at its start time, so events can overlap and be layered, while highpass, saturate and
 * fadeEnds rework the whole buffer in place and copyOut hands it over as floats. Phases, filters
 * and envelopes are local to a call, so nothing carries over from one event to the next. The
 * sample rate must be the same for all calls on one buffer. Loops need their ends to join, which
 * is why highpassLoop and the looping branch of renderPurr pass a per-sample function to runLoop.
 */
#include "content/sound_recipes.h"

namespace content::synth {

namespace {

// Walks the samples of an event that begins at `start` and lasts `length`
// seconds, clipped to the buffer; `f(i, k)` gets the buffer index and the
// sample count since the event began.
template <class F> void forEvent(Buffer& b, int sampleRate, double start, double length, F&& f) {
    const std::size_t first = samplesAt(start, sampleRate);
    const std::size_t n = samplesAt(length, sampleRate);
    // With first = 500, n = 300 and a buffer of 600, the event is cut after 100 samples; one that
    // starts past the end writes nothing. The envelope is not squeezed to fit, so a clipped event
    // stops abruptly.
    const std::size_t end = std::min(b.size(), first + n);
    for (std::size_t i = first; i < end; ++i) f(i, i - first);
}

// A raised-cosine taper over the last `fraction` of an event of `length`.
double tail(double t, double length, double fraction) {
    // For a length of 1 and a fraction of 0.2 the taper starts at 0.8, passes 0.5 at 0.9 and
    // reaches 0 at 1. Beyond `length` the cosine would climb again, so t has to stay within the
    // event.
    const double from = length * (1 - fraction);
    return t > from ? 0.5 + 0.5 * std::cos(kPi * (t - from) / (length * fraction)) : 1.0;
}

} // namespace

void fadeEnds(Buffer& b, int sampleRate, double inSeconds, double outSeconds) {
    const std::size_t n = b.size();
    // At least one sample, which avoids a division by zero and makes the first sample 0 even for a
    // fade of no length. The outer min keeps an empty buffer untouched. A fade of 4 samples
    // multiplies by 0, 0.15, 0.5 and 0.85.
    const std::size_t fin = std::min(n, std::max<std::size_t>(1, samplesAt(inSeconds, sampleRate)));
    const std::size_t fout =
        std::min(n, std::max<std::size_t>(1, samplesAt(outSeconds, sampleRate)));
    for (std::size_t i = 0; i < fin; ++i)
        b[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fin));
    // Mirrors the fade in from the last sample backwards; where the two fades overlap, both
    // factors apply.
    for (std::size_t i = 0; i < fout; ++i)
        b[n - 1 - i] *=
            0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fout));
}

// `out` must have room for `count` samples. A longer buffer is cut, so room added by makeBuffer's
// `extraSeconds` is dropped here, and a shorter one is padded with silence.
void copyOut(const Buffer& b, float* out, int count) {
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out[i] = k < b.size() ? static_cast<float>(b[k]) : 0.0f;
    }
}

Buffer makeBuffer(int count, int sampleRate, double extraSeconds) {
    return Buffer(static_cast<std::size_t>(count) + samplesAt(extraSeconds, sampleRate), 0.0);
}

// A sawtooth with a little noise drives three band filters in parallel, whose moving centres form
// the vowel; a low-passed copy of the same source is the hum of the closed mouth. `m.length` must
// be above zero, since times are divided by it.
void addMeow(Buffer& b, int sampleRate, const MeowShape& m) {
    // Mouth shapes through "m-i-a-o-w": the three formants of a cat's short
    // vocal tract, which sit higher than a person's.
    static constexpr double kAt[] = {0.0, 0.15, 0.42, 0.72, 1.0};
    static constexpr double kF1[] = {380, 720, 1050, 820, 480};
    static constexpr double kF2[] = {1700, 2250, 1850, 1350, 950};
    static constexpr double kF3[] = {2900, 3600, 3900, 3300, 2900};
    // Finds the segment of kAt that holds x; stopping at k = 3 keeps k + 1 inside the five-entry
    // tables. At x = 0.57 the segment is 0.42 to 0.72, so F1 is halfway from 1050 to 820 before
    // smoothing.
    auto shape = [](const double* v, double x) {
        int k = 0;
        while (k < 3 && x > kAt[k + 1]) ++k;
        return lerp(v[k], v[k + 1], smooth((x - kAt[k]) / (kAt[k + 1] - kAt[k])));
    };
    // Both curves are level where they meet, so the pitch has no corner at its peak. The vibrato
    // of 1.4 percent only sets in after a fifth of the meow.
    auto pitch = [&](double t) {
        const double x = t / m.length;
        double f0;
        if (x < m.peakAt) {
            const double u = x / m.peakAt;
            f0 = glide(m.f0Start, m.f0Peak, 1 - (1 - u) * (1 - u));
        } else {
            const double u = (x - m.peakAt) / (1 - m.peakAt);
            f0 = glide(m.f0Peak, m.f0End, u * u * (3 - 2 * u));
        }
        return f0 * (1 + 0.014 * smooth((x - 0.2) / 0.2) * sinCycles(5.6 * t));
    };
    auto open = [&](double t) {
        const double x = t / m.length;
        return smooth(x / 0.16) * (1 - 0.85 * smooth((x - 0.74) / 0.26));
    };
    auto amp = [&](double t) { return gate(t, 0.035, m.length * 0.78, m.length * 0.22); };
    Osc osc;
    Svf f1, f2, f3;
    OnePole nasal;
    nasal.cutoff(450, sampleRate);
    Curve f0, mouth, hum;
    forEvent(b, sampleRate, m.start, m.length, [&](std::size_t i, std::size_t k) {
        // The formants move slowly enough to be updated at intervals. k starts at 0, so the
        // filters are set before their first tick.
        if (k % kControlEvery == 0) {
            const double x = static_cast<double>(k) / sampleRate / m.length;
            f1.set(shape(kF1, x) * m.formant, 5.0, sampleRate);
            f2.set(shape(kF2, x) * m.formant, 7.0, sampleRate);
            f3.set(shape(kF3, x) * m.formant, 8.0, sampleRate);
        }
        const double hz = f0.at(k, sampleRate, pitch);
        osc.advance(hz, sampleRate);
        const double src =
            osc.saw(hz, sampleRate) + 0.10 * hashNoise(m.seed, static_cast<std::int64_t>(i));
        f1.tick(src);
        f2.tick(src);
        f3.tick(src);
        const double vowel = f1.band() + 0.65 * f2.band() + 0.28 * f3.band();
        // Mouth and hum share one amplitude: when the mouth is 0.15 open, the vowel gets 0.15 of
        // it and the hum 0.85 * 0.45, about 0.38.
        const double a = mouth.at(k, sampleRate, [&](double t) { return amp(t) * open(t); });
        const double h =
            hum.at(k, sampleRate, [&](double t) { return amp(t) * (1 - open(t)) * 0.45; });
        b[i] += m.gain * (a * vowel + h * nasal.lowpass(src));
    });
}

void addSqueak(Buffer& b, int sampleRate, const SqueakShape& s) {
    double phase = 0;
    // Short squeaks get a shorter release: at 0.05 s it is 0.02 s instead of 0.03 s, which leaves
    // room for the attack.
    const double release = std::min(0.03, s.length * 0.4);
    Curve hz, amp;
    forEvent(b, sampleRate, s.start, s.length, [&](std::size_t i, std::size_t k) {
        const double f = hz.at(k, sampleRate, [&](double t) {
            const double x = t / s.length;
            const double f = x < 0.35
                                 ? glide(s.fStart, s.fPeak, 1 - (1 - x / 0.35) * (1 - x / 0.35))
                                 : glide(s.fPeak, s.fEnd, smooth((x - 0.35) / 0.65));
            return f * (1 + 0.03 * sinCycles(s.flutterHz * t));
        });
        // The tremolo uses the same flutterHz as the pitch, so both waver together, with the level
        // swinging between 0.64 and 1.
        const double a = amp.at(k, sampleRate, [&](double t) {
            return gate(t, std::min(0.008, s.length * 0.2), s.length - release, release) *
                   (0.82 + 0.18 * sinCycles(s.flutterHz * t));
        });
        // Summing f per sample keeps the wave continuous while the pitch moves. Wrapping is
        // inaudible only because the overtones are whole multiples of the phase; a ratio such as
        // 2.5 would click at each wrap.
        phase = frac(phase + f / sampleRate);
        b[i] += s.gain * a *
                (sinCycles(phase) + 0.2 * sinCycles(2 * phase) + 0.05 * sinCycles(3 * phase));
    });
}

void addChirp(Buffer& b, int sampleRate, double start, double length, double fromHz, double toHz,
              double gain, double harmonic) {
    double phase = 0;
    // Attack and release together take at most 0.65 of the length, so they never overlap.
    const double attack = std::min(0.01, length * 0.25);
    const double release = std::min(0.03, length * 0.4);
    Curve hz, amp;
    forEvent(b, sampleRate, start, length, [&](std::size_t i, std::size_t k) {
        const double f =
            hz.at(k, sampleRate, [&](double t) { return glide(fromHz, toHz, smooth(t / length)); });
        const double a = amp.at(
            k, sampleRate, [&](double t) { return gate(t, attack, length - release, release); });
        phase = frac(phase + f / sampleRate);
        b[i] += gain * a * (sinCycles(phase) + harmonic * sinCycles(2 * phase));
    });
}

void addBell(Buffer& b, int sampleRate, double start, double hz, double decay, double gain) {
    static constexpr double kRatio[] = {1.0, 2.76, 5.40};
    static constexpr double kAmp[] = {1.0, 0.42, 0.2};
    static constexpr double kDecay[] = {1.0, 0.45, 0.22};
    // The partials are not whole multiples of hz, so each needs its own phase.
    Phasor p[3] = {{hz, sampleRate}, {hz * kRatio[1], sampleRate}, {hz * kRatio[2], sampleRate}};
    Decay d[3] = {
        {decay, sampleRate}, {decay * kDecay[1], sampleRate}, {decay * kDecay[2], sampleRate}};
    double amp[3];
    // Mutes partials near or above half the sample rate, which would fold back as false tones. At
    // 48000 the limit is 21600: a 5000 Hz bell keeps its partial at 13800 and loses the one at
    // 27000.
    for (int j = 0; j < 3; ++j) amp[j] = hz * kRatio[j] < 0.45 * sampleRate ? kAmp[j] : 0.0;
    Decay strike(0.0008, sampleRate);
    // No taper closes the event, so the partials must have died away by eight times `decay`;
    // addMallet stops at seven and fades its last 15 percent.
    forEvent(b, sampleRate, start, decay * 8, [&](std::size_t i, std::size_t) {
        double v = 0;
        for (int j = 0; j < 3; ++j) v += amp[j] * d[j].next() * p[j].next();
        b[i] += gain * (1 - strike.next()) * v;
    });
}

void addMallet(Buffer& b, int sampleRate, double start, double hz, double decay, double gain) {
    const double overtone = hz * 3.93 < 0.45 * sampleRate ? 0.3 : 0.0;
    Phasor p1(hz, sampleRate), p2(hz * 3.93, sampleRate);
    Decay d1(decay, sampleRate), d2(decay * 0.18, sampleRate), strike(0.0012, sampleRate);
    Curve fade;
    forEvent(b, sampleRate, start, decay * 7, [&](std::size_t i, std::size_t k) {
        const double v = d1.next() * p1.next() + overtone * d2.next() * p2.next();
        const double f = fade.at(k, sampleRate, [&](double t) { return tail(t, decay * 7, 0.15); });
        b[i] += gain * (1 - strike.next()) * f * v;
    });
}

void addNoiseBurst(Buffer& b, int sampleRate, double start, double length, double centreHz,
                   double q, double gain, std::uint64_t seed) {
    Svf f;
    f.set(centreHz, q, sampleRate);
    // Bursts under 10 ms get a fifth of their length as attack, so 5 ms gives 1 ms.
    const double attack = std::min(0.002, length * 0.2);
    Curve env;
    forEvent(b, sampleRate, start, length, [&](std::size_t i, std::size_t k) {
        f.tick(hashNoise(seed, static_cast<std::int64_t>(i)));
        const double e = env.at(k, sampleRate, [&](double t) {
            return hit(t, attack, length / 4) * tail(t, length, 0.2);
        });
        b[i] += gain * e * f.band();
    });
}

void addThump(Buffer& b, int sampleRate, double start, double fromHz, double toHz, double sweep,
              double decay, double gain, double drive) {
    // Scales the driven sine back to a peak of 1, so `drive` changes the tone and not the peak: at
    // 2, tanh gives 0.964 and norm is 1.037. Zero drive would divide by zero, hence the plain
    // sine.
    const double norm = drive > 0 ? 1.0 / std::tanh(drive) : 1.0;
    double phase = 0;
    Decay fall(sweep, sampleRate);
    Curve env;
    forEvent(b, sampleRate, start, decay * 6, [&](std::size_t i, std::size_t k) {
        const double f = toHz + (fromHz - toHz) * fall.next();
        phase = frac(phase + f / sampleRate);
        const double e = env.at(k, sampleRate, [&](double t) {
            return hit(t, 0.002, decay) * tail(t, decay * 6, 0.15);
        });
        const double v = sinCycles(phase);
        b[i] += gain * e * (drive > 0 ? norm * std::tanh(drive * v) : v);
    });
}

void highpass(Buffer& b, int sampleRate, double hz) {
    Svf f;
    // A Q of sqrt(0.5) gives the flattest response, with no bump at the corner.
    f.set(hz, std::sqrt(0.5), sampleRate);
    for (double& x : b) {
        f.tick(x);
        x = f.hp;
    }
}

void saturate(Buffer& b, double drive) {
    double peak = 0;
    for (double x : b) peak = std::max(peak, std::abs(x));
    if (peak <= 0 || drive <= 0) return;
    // The loudest sample lands at `drive` on the tanh curve, and dividing by scale leaves quiet
    // samples almost as they were. With a peak of 0.5 and a drive of 2, scale is 4: 0.5 becomes
    // 0.241 while 0.01 stays about 0.01.
    const double scale = drive / peak;
    for (double& x : b) x = std::tanh(scale * x) / scale;
}

void highpassLoop(Buffer& b, int sampleRate, double hz) {
    // The filter must read the original samples while the result goes into b.
    const Buffer in = b;
    Svf f;
    f.set(hz, std::sqrt(0.5), sampleRate);
    const int count = static_cast<int>(in.size());
    // A two-pole filter at a few hundred hertz forgets its past within a few
    // milliseconds; a twentieth of a second is plenty.
    runLoop(b, count, sampleRate / 20, [&](int i) {
        f.tick(in[static_cast<std::size_t>(i)]);
        return f.hp;
    });
}

void renderPurr(Buffer& out, int count, int sampleRate, const PurrShape& p, bool loop) {
    const Loop whole{count, sampleRate};
    // A loop needs whole numbers of pulses and breaths, or the rhythm would jump at the join.
    const double rate = loop ? whole.fit(p.rateHz) : p.rateHz;
    const double breathHz = loop ? whole.fit(1.0 / p.breathSeconds) : 1.0 / p.breathSeconds;
    const double pulses = std::round(rate * whole.seconds()); // whole pulses over a loop

    // One pulse of the larynx, as a table over its cycle: a quick onset that
    // dies away, and a damped thud of the chest.
    constexpr int kTable = 2048;
    // The extra entry lets lookup read table[k + 1] for any cycle below 1: at 0.9999, k is 2047
    // and its neighbour 2048.
    std::vector<double> pulseShape(kTable + 1), thudShape(kTable + 1);
    for (int k = 0; k <= kTable; ++k) {
        const double c = static_cast<double>(k) / kTable;
        const double tau = c / rate;
        pulseShape[static_cast<std::size_t>(k)] = (1 - std::exp(-c * 35)) * std::exp(-c * 5.5);
        thudShape[static_cast<std::size_t>(k)] =
            sinCycles(p.bodyHz * 0.6 * tau) * std::exp(-tau * 45);
    }
    auto lookup = [&](const std::vector<double>& table, double c) {
        const double x = c * kTable;
        const auto k = static_cast<std::size_t>(x);
        return lerp(table[k], table[k + 1], x - static_cast<double>(k));
    };

    // The breath in (to 0.47) is quieter than the breath out, with short soft
    // gaps where the breath turns.
    auto exhale = [&](double t) {
        // Rises over 0.47 to 0.53 and is back at 0 when the breath wraps, so there is no step
        // between breaths.
        const double b = frac(t * breathHz);
        return smooth((b - 0.47) / 0.06) * (1 - smooth((b - 0.96) / 0.04));
    };
    auto level = [&](double t) {
        const double b = frac(t * breathHz);
        auto dip = [&](double centre) {
            double d = std::abs(b - centre);
            // Measures distance around the cycle, so the dip at 0 also covers the end of the
            // breath: 0.98 lies 0.02 away.
            d = std::min(d, 1 - d);
            return 1 - 0.65 * std::exp(-(d * d) / (0.018 * 0.018));
        };
        return lerp(p.inhaleLevel, 1.0, exhale(t)) * dip(0.47) * dip(0.0);
    };

    Svf rumble, body, rattle, dc;
    body.set(p.bodyHz, 1.6, sampleRate);
    rattle.set(p.rattleHz, 1.4, sampleRate);
    dc.set(28, 0.7, sampleRate);
    Curve breath;
    // No pulse is numbered -1, so the first sample always draws a strength.
    double lastPulse = -1, strength = 1;
    auto process = [&](int i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The breath in runs a little faster than the breath out.
        const double pos = rate * t + rate * 0.05 / (kTau * breathHz) * sinCycles(breathHz * t);
        const double n = static_cast<double>(static_cast<std::int64_t>(pos)); // pos >= 0
        if (n != lastPulse) {
            lastPulse = n;
            // Pulse numbers wrap with the loop: at 25 a second over 4 s, pulse 100 takes the
            // strength of pulse 0.
            const double id = loop ? std::fmod(n, pulses) : n;
            strength = 0.8 + 0.2 * hashNoise(p.seed + 1, static_cast<std::int64_t>(id));
        }
        const double cycle = pos - n;
        const auto k = static_cast<std::size_t>(i);
        if (k % kControlEvery == 0)
            rumble.set(p.brightHz * (0.85 + 0.3 * exhale(t)), 0.9, sampleRate);
        const double lv = breath.at(k, sampleRate, level);
        const double pulse = lookup(pulseShape, cycle) * strength;
        const double noise = hashNoise(p.seed, i);
        rumble.tick(pulse * (0.75 * noise + 0.5 * lookup(thudShape, cycle)));
        body.tick(noise * pulse);
        // The buzz is sharpest at each pulse's onset, so the 25-a-second beat
        // of the purr is heard in it on its own.
        rattle.tick(noise * pulse * pulse);
        // The pulse is never negative, so its product with the thud can carry an offset; the 28 Hz
        // high-pass comes last to take that out, along with any drift from the breath level.
        dc.tick(lv * (rumble.lp + 0.5 * body.band() + p.rattle * rattle.band()));
        return dc.hp;
    };
    if (loop) {
        // The half second is capped at `count` for loops shorter than that.
        runLoop(out, count, std::min(count, sampleRate / 2), process);
    } else {
        out.assign(static_cast<std::size_t>(count), 0.0);
        for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = process(i);
    }
}

} // namespace content::synth
