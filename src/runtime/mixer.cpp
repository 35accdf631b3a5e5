#include "runtime/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace rt {
namespace {

// Frame steps that are not whole numbers of samples (29 fps is 1520.7… samples)
// add up with rounding error, so a one-second sound can be left a hair short of
// its end after 29 frames and would play one frame too long. A millionth of a
// sample is far below anything audible and far above the accumulated error.
constexpr double kEndSlack = 1e-6;

// Below the knee the mix passes untouched; above it, it bends smoothly towards
// the ceiling instead of clipping, so a pile of loud voices (two explosions over
// the boss tune) distorts gently and never reaches the speaker's full scale.
constexpr float kKnee = 0.75f;
constexpr float kBend = Mixer::kCeiling - kKnee;

float limit(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    // tanh stays under 1, and where float rounds it to 1 the result is the ceiling itself.
    return std::copysign(kKnee + kBend * std::tanh((a - kKnee) / kBend), x);
}

// The gain of the fade's k-th sample (k = 0 .. kFadeSamples - 1): a half cosine from
// just under 1 to just over 0, so that neither its start nor its end is a step.
float fadeGain(int k) {
    constexpr double kPi = 3.14159265358979323846;
    return static_cast<float>(0.5 + 0.5 * std::cos(kPi * (k + 1) / (Mixer::kFadeSamples + 1)));
}

// -1..1 to a 16-bit sample, rounded to the nearest step; full scale up is one
// step short of 1. Bad values are silence.
std::int16_t toSample(float x) {
    if (!std::isfinite(x)) return 0;
    const float scaled = std::round(std::clamp(x, -1.0f, 1.0f) * Mixer::kSampleScale);
    return static_cast<std::int16_t>(std::min(scaled, Mixer::kSampleScale - 1.0f));
}

double samplesPerFrame(int fps) {
    return static_cast<double>(Mixer::kSampleRate) / fps;
}

} // namespace

Mixer::Mixer(int framesPerSecond, int voices) {
    if (framesPerSecond <= 0) throw std::invalid_argument("Mixer: frames per second must be > 0");
    if (voices <= 0) throw std::invalid_argument("Mixer: voice count must be > 0");
    voices_.resize(static_cast<std::size_t>(voices));
    fades_.reserve(static_cast<std::size_t>(voices));
    setFramesPerSecond(framesPerSecond);
}

int Mixer::addSound(std::string name, int lengthSamples, Render render) {
    if (lengthSamples < 0)
        throw std::invalid_argument("Mixer: sound '" + name + "' has a negative length");
    if (byName_.count(name) != 0)
        throw std::invalid_argument("Mixer: sound '" + name + "' is registered twice");
    if (maker_.joinable())
        throw std::logic_error("Mixer: sound '" + name +
                               "' registered after sounds began to be made");
    const int id = static_cast<int>(sounds_.size());
    byName_.emplace(name, id);
    Sound sound;
    sound.name = std::move(name);
    sound.length = lengthSamples;
    sound.render = std::move(render);
    sounds_.push_back(std::move(sound));
    return id;
}

int Mixer::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

const std::string& Mixer::name(int id) const {
    if (!validId(id)) throw std::out_of_range("Mixer: unknown sound id " + std::to_string(id));
    return sounds_[static_cast<std::size_t>(id)].name;
}

int Mixer::soundCount() const {
    return static_cast<int>(sounds_.size());
}

void Mixer::make(Sound& s) {
    std::vector<float> samples;
    try {
        if (s.render) samples = s.render();
    } catch (...) {
        // A render that throws leaves the sound silent; it is never retried every frame.
        s.state->store(kFailed, std::memory_order_release);
        throw;
    }
    // The clock trusts the registered length, so the samples must match it
    // exactly; bad values are silenced rather than let through to the speaker.
    std::vector<std::int16_t> kept(static_cast<std::size_t>(s.length), 0);
    const std::size_t made = std::min(samples.size(), kept.size());
    for (std::size_t i = 0; i < made; ++i) kept[i] = toSample(samples[i]);
    samples = {}; // the float copy is twice the size: gone before the next sound is made
    s.samples = std::move(kept);
    s.state->store(kReady, std::memory_order_release);
}

void Mixer::ensureRendered(Sound& s) {
    // The maker thread makes every sound once it runs; the game thread never waits for one.
    if (background_ || s.state->load(std::memory_order_acquire) != kUnmade) return;
    make(s);
}

bool Mixer::isMade(int id) const {
    return validId(id) && ready(sounds_[static_cast<std::size_t>(id)]);
}

bool Mixer::inUse(int id) const {
    return isPlaying(id) ||
           std::any_of(fades_.begin(), fades_.end(), [id](const Fade& f) { return f.sound == id; });
}

void Mixer::holdSounds(const std::vector<int>& ids) {
    std::vector<bool> held(sounds_.size(), false);
    std::vector<int> order;
    for (const int id : ids)
        if (validId(id) && !held[static_cast<std::size_t>(id)]) {
            held[static_cast<std::size_t>(id)] = true;
            order.push_back(id);
        }
    // Short effects first: a room's clicks and squeaks are ready within a
    // frame or two, its long songs after them.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return sounds_[static_cast<std::size_t>(a)].length <
               sounds_[static_cast<std::size_t>(b)].length;
    });
    {
        std::lock_guard guard(makeLock_);
        for (std::size_t i = 0; i < sounds_.size(); ++i) {
            Sound& s = sounds_[i];
            // A sound still heard keeps its samples; it goes at a later change.
            if (held[i] || !ready(s) || inUse(static_cast<int>(i))) continue;
            std::vector<std::int16_t>().swap(s.samples);
            s.state->store(kUnmade, std::memory_order_release);
        }
#ifndef __EMSCRIPTEN__
        background_ = true;
#endif
        // A page has one thread: it makes these in its idle time (makeOneHeld()),
        // and a sound played before that is made when it first plays.
        toMake_.clear();
        // What plays on from the room before, if it is not made yet, first.
        for (const Voice& v : voices_)
            if (v.sound >= 0 &&
                sounds_[static_cast<std::size_t>(v.sound)].state->load() == kUnmade &&
                std::find(toMake_.begin(), toMake_.end(), v.sound) == toMake_.end())
                toMake_.push_back(v.sound);
        for (const int id : order)
            if (sounds_[static_cast<std::size_t>(id)].state->load() == kUnmade &&
                std::find(toMake_.begin(), toMake_.end(), id) == toMake_.end())
                toMake_.push_back(id);
    }
    startMaking();
}

int Mixer::nextHeld() {
    if (background_ || !output_) return -1;
    while (!toMake_.empty()) {
        const int id = toMake_.front();
        if (sounds_[static_cast<std::size_t>(id)].state->load() == kUnmade) return id;
        toMake_.pop_front();
    }
    return -1;
}

bool Mixer::makeOneHeld() {
    const int id = nextHeld();
    if (id < 0) return false;
    toMake_.pop_front();
    try {
        make(sounds_[static_cast<std::size_t>(id)]);
    } catch (...) {
        // Stays silent, as when it is made as it first plays.
    }
    return true;
}

void Mixer::skipNextHeld() {
    if (nextHeld() >= 0) toMake_.pop_front();
}

int Mixer::lengthOf(int id) const {
    return validId(id) ? sounds_[static_cast<std::size_t>(id)].length : 0;
}

void Mixer::prerenderInBackground() {
    if (background_) return;
    std::vector<int> all(sounds_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    holdSounds(all);
}

void Mixer::makeSoon(int id) {
    if (!background_) return;
    {
        std::lock_guard guard(makeLock_);
        if (sounds_[static_cast<std::size_t>(id)].state->load() != kUnmade) return;
        const auto queued = std::find(toMake_.begin(), toMake_.end(), id);
        if (queued == toMake_.begin() && queued != toMake_.end()) return;
        if (queued != toMake_.end()) toMake_.erase(queued);
        toMake_.push_front(id);
    }
    startMaking();
}

void Mixer::startMaking() {
    // Nobody listens: nothing is made for nobody.
    if (!background_ || !output_) return;
    {
        std::lock_guard guard(makeLock_);
        if (toMake_.empty()) return;
    }
    if (!maker_.joinable()) maker_ = std::thread([this] { makeSounds(); });
    makeWake_.notify_one();
}

void Mixer::makeSounds() {
    std::unique_lock guard(makeLock_);
    for (;;) {
        makeWake_.wait(guard, [this] { return stopMaking_ || !toMake_.empty(); });
        if (stopMaking_) return;
        Sound& s = sounds_[static_cast<std::size_t>(toMake_.front())];
        toMake_.pop_front();
        if (s.state->load() != kUnmade) continue;
        s.state->store(kMaking, std::memory_order_relaxed);
        guard.unlock();
        try {
            make(s);
        } catch (...) {
            // Stays silent, as when the game thread renders it.
        }
        guard.lock();
    }
}

Mixer::~Mixer() {
    {
        std::lock_guard guard(makeLock_);
        stopMaking_ = true;
    }
    makeWake_.notify_all();
    if (maker_.joinable()) maker_.join();
}

bool Mixer::play(int id, bool loop, int priority) {
    if (!validId(id)) return false;
    Sound& s = sounds_[static_cast<std::size_t>(id)];
    // Nothing to hear: it has ended as soon as it started, without taking a voice.
    if (s.length == 0) return true;

    Voice* chosen = nullptr;
    for (Voice& v : voices_) {
        if (v.sound < 0) {
            chosen = &v;
            break;
        }
    }
    if (chosen == nullptr) {
        for (Voice& v : voices_) {
            if (v.priority > priority) continue;
            if (chosen == nullptr || v.priority < chosen->priority ||
                (v.priority == chosen->priority && v.started < chosen->started))
                chosen = &v;
        }
    }
    if (chosen == nullptr) return false;

    if (output_) {
        ensureRendered(s);
        makeSoon(id);
    }
    if (chosen->sound >= 0) fadeOut(*chosen);
    *chosen = Voice{id, 0.0, 1.0, loop, priority, ++plays_};
    voicesEnd_ = std::max(voicesEnd_, static_cast<std::size_t>(chosen - voices_.data()) + 1);
    return true;
}

void Mixer::setPitch(int id, double pitch) {
    if (!(pitch > 0) || !std::isfinite(pitch)) return;
    for (Voice& v : inUse())
        if (v.sound == id) v.pitch = pitch;
}

void Mixer::stop(int id) {
    if (id < 0) return;
    for (Voice& v : inUse()) {
        if (v.sound != id) continue;
        fadeOut(v);
        v.sound = -1;
    }
}

void Mixer::stopAll() {
    for (Voice& v : inUse()) {
        if (v.sound < 0) continue;
        fadeOut(v);
        v.sound = -1;
    }
}

void Mixer::fadeOut(const Voice& v) {
    // Headless, or a sound whose samples are not made yet: nothing has been heard.
    if (!output_) return;
    if (!ready(sounds_[static_cast<std::size_t>(v.sound)])) return;
    // The next frame's first output sample lies outPhase_ / fps_ of a sample past the
    // voice's position, as in mixFrame: the fade picks up exactly where the sound was cut.
    const Fade fade{v.sound, v.pos + static_cast<double>(outPhase_) / fps_ * v.pitch, v.pitch,
                    v.loop, 0};
    if (fades_.size() < fades_.capacity()) {
        fades_.push_back(fade);
        return;
    }
    // More stops in one frame than voices: the fade nearest its end gives way.
    *std::max_element(fades_.begin(), fades_.end(),
                      [](const Fade& a, const Fade& b) { return a.done < b.done; }) = fade;
}

bool Mixer::isPlaying(int id) const {
    if (id < 0) return false;
    const auto voices = inUse();
    return std::any_of(voices.begin(), voices.end(),
                       [id](const Voice& v) { return v.sound == id; });
}

int Mixer::voicesInUse() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound >= 0; }));
}

void Mixer::setFramesPerSecond(int fps) {
    if (fps <= 0) throw std::invalid_argument("Mixer: frames per second must be > 0");
    // Every room change sets its speed; most keep it, and must not disturb the sound.
    if (fps == fps_) return;
    if (fps_ > 0) {
        // The next output sample keeps its place in time, now counted in the new units.
        const long long phase = outPhase_;
        outPhase_ = static_cast<int>((phase * fps + fps_ - 1) / fps_);
    }
    fps_ = fps;
    step_ = samplesPerFrame(fps);
    // A frame emits floor or ceil of step_ samples depending on where it starts.
    scratch_.assign(static_cast<std::size_t>(std::ceil(step_)) + 1, 0.0f);
    resizeQueue();
}

void Mixer::resizeQueue() {
    std::vector<float> fresh(static_cast<std::size_t>(kQueueFrames) * (scratch_.size() - 1));
    {
        std::lock_guard lock(queueLock_);
        // What is already queued still plays; only what no longer fits (the oldest) is dropped.
        const std::size_t keep = std::min(queueSize_, fresh.size());
        const std::size_t cap = queue_.size();
        for (std::size_t i = 0; i < keep; ++i)
            fresh[i] = queue_[(queueHead_ + queueSize_ - keep + i) % cap];
        queue_.swap(fresh);
        queueHead_ = 0;
        queueSize_ = keep;
    }
    // The old buffer is freed here, outside the lock.
}

void Mixer::enableOutput(bool on) {
    if (on == output_) return;
    output_ = on;
    outPhase_ = 0;
    if (!on) {
        // Stale sound must not come out when output is switched back on later.
        std::lock_guard lock(queueLock_);
        queueHead_ = 0;
        queueSize_ = 0;
        fades_.clear();
        return;
    }
    // What plays already is made before what is only held.
    for (auto v = voices_.rbegin(); v != voices_.rend(); ++v)
        if (v->sound >= 0) makeSoon(v->sound);
    startMaking();
}

void Mixer::advanceFrame() {
    if (output_) {
        // Output samples sit at whole sample times and a frame covers kSampleRate units of
        // 1/fps_ sample from its start, so it holds those at outPhase_, outPhase_ + fps_, ...
        // With a whole-number step_ that is always step_ samples.
        const long long phase = outPhase_, fps = fps_;
        const long long count = phase < kSampleRate ? (kSampleRate - phase + fps - 1) / fps : 0;
        mixFrame(static_cast<int>(count), static_cast<double>(phase) / fps);
        pushToQueue(scratch_.data(), static_cast<std::size_t>(count));
        outPhase_ = static_cast<int>(phase + count * fps - kSampleRate);
    }

    for (Voice& v : inUse()) {
        if (v.sound < 0) continue;
        const double length = sounds_[static_cast<std::size_t>(v.sound)].length;
        v.pos += step_ * v.pitch;
        if (v.loop) {
            if (v.pos >= length) v.pos = std::fmod(v.pos, length);
        } else if (v.pos >= length - kEndSlack) {
            v.sound = -1;
        }
    }
    while (voicesEnd_ > 0 && voices_[voicesEnd_ - 1].sound < 0) --voicesEnd_;
}

void Mixer::mixFrame(int count, double firstOffset) {
    // A power of two: scaling a 16-bit sample back to -1..1 adds no rounding.
    constexpr float kStep = 1.0f / kSampleScale;
    float* out = scratch_.data();
    std::fill(out, out + count, 0.0f);
    for (Voice& v : inUse()) {
        if (v.sound < 0) continue;
        Sound& s = sounds_[static_cast<std::size_t>(v.sound)];
        // A sound started while headless gets its samples once output is on;
        // one still being made is silent until it is, then heard from here.
        ensureRendered(s);
        if (!ready(s)) continue;
        const std::int16_t* data = s.samples.data();
        const std::size_t n = s.samples.size();
        const double length = static_cast<double>(n);
        // The voice's position at each output sample follows the same clock as
        // advanceFrame, so what is heard never drifts from what isPlaying says.
        const double pitch = v.pitch;
        double q = v.pos + firstOffset * pitch;
        int i = 0;
        while (i < count) {
            if (q >= length) {
                if (!v.loop) break;
                q = std::fmod(q, length);
            }
            // While both neighbours lie inside the sound no edge checks are needed. Rounding
            // the run down leaves a whole step of margin, far more than any rounding in q.
            const double room = (length - 1.0 - q) / pitch;
            const int run = room > 0 ? static_cast<int>(std::min<double>(room, count - i)) : 0;
            // Each position is worked out from the run's start rather than summed, so the
            // samples do not wait on one another.
            for (int k = 0; k < run; ++k) {
                const double p = q + k * pitch;
                const auto i0 = static_cast<std::size_t>(static_cast<std::int64_t>(p));
                const auto frac = static_cast<float>(p - static_cast<double>(i0));
                const float a = data[i0], b = data[i0 + 1];
                out[i + k] += (a + (b - a) * frac) * kStep;
            }
            i += run;
            q += run * pitch;
            if (i == count || q >= length) continue;
            const auto i0 = static_cast<std::size_t>(static_cast<std::int64_t>(q));
            const auto frac = static_cast<float>(q - static_cast<double>(i0));
            // A loop's last sample blends into its first, so the wrap has no seam.
            const float a = data[i0];
            const float b = i0 + 1 < n ? data[i0 + 1] : (v.loop ? data[0] : 0.0f);
            out[i] += (a + (b - a) * frac) * kStep;
            ++i;
            q += pitch;
        }
    }
    mixFades(count);
    for (int i = 0; i < count; ++i) out[i] = limit(out[i]);
}

void Mixer::mixFades(int count) {
    constexpr float kStep = 1.0f / kSampleScale;
    float* out = scratch_.data();
    for (Fade& f : fades_) {
        const Sound& s = sounds_[static_cast<std::size_t>(f.sound)];
        const std::int16_t* data = s.samples.data();
        const std::size_t n = s.samples.size();
        const double length = static_cast<double>(n);
        for (int i = 0; i < count && f.done < kFadeSamples; ++i, ++f.done) {
            if (f.pos >= length) {
                if (!f.loop) {
                    f.done = kFadeSamples; // a one-shot that ends during its fade ends there
                    break;
                }
                f.pos = std::fmod(f.pos, length);
            }
            const auto i0 = static_cast<std::size_t>(static_cast<std::int64_t>(f.pos));
            const auto frac = static_cast<float>(f.pos - static_cast<double>(i0));
            const float a = data[i0];
            const float b = i0 + 1 < n ? data[i0 + 1] : (f.loop ? data[0] : 0.0f);
            out[i] += (a + (b - a) * frac) * kStep * fadeGain(f.done);
            f.pos += f.pitch;
        }
    }
    std::erase_if(fades_, [](const Fade& f) { return f.done >= kFadeSamples; });
}

void Mixer::pushToQueue(const float* samples, std::size_t count) {
    std::lock_guard lock(queueLock_);
    const std::size_t cap = queue_.size();
    if (cap == 0 || count == 0) return;
    if (count >= cap) {
        samples += count - cap;
        count = cap;
        queueHead_ = 0;
        queueSize_ = 0;
    }
    if (queueSize_ + count > cap) {
        // The device has fallen behind: drop the oldest so latency stays bounded.
        const std::size_t drop = queueSize_ + count - cap;
        queueHead_ = (queueHead_ + drop) % cap;
        queueSize_ -= drop;
    }
    const std::size_t tail = (queueHead_ + queueSize_) % cap;
    const std::size_t first = std::min(count, cap - tail);
    std::memcpy(queue_.data() + tail, samples, first * sizeof(float));
    std::memcpy(queue_.data(), samples + first, (count - first) * sizeof(float));
    queueSize_ += count;
}

std::size_t Mixer::pull(float* out, std::size_t count) {
    if (out == nullptr) return 0;
    std::size_t real = 0;
    {
        std::lock_guard lock(queueLock_);
        const std::size_t cap = queue_.size();
        real = std::min(count, queueSize_);
        if (real > 0) {
            const std::size_t first = std::min(real, cap - queueHead_);
            std::memcpy(out, queue_.data() + queueHead_, first * sizeof(float));
            std::memcpy(out + first, queue_.data(), (real - first) * sizeof(float));
            queueHead_ = (queueHead_ + real) % cap;
            queueSize_ -= real;
        }
    }
    std::fill(out + real, out + count, 0.0f);
    return real;
}

} // namespace rt
