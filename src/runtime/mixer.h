#pragma once
// The game's sound mixer. Whether a sound is still playing is decided by the
// mixer's own clock, which moves on one game frame at a time, so the game's
// logic, its tests and its replays give the same answers with or without a
// sound card. The device (when there is one) only plays back what the mixer
// has already queued.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/name_map.h"

namespace rt {

class Mixer {
  public:
    static constexpr int kSampleRate = 44100;
    // Mono samples, -1..1, exactly lengthSamples long. The mixer keeps them as 16-bit
    // samples (steps of 1/32768), half the memory of floats and far below what the ear
    // hears; values that are whole multiples of 1/32768 are kept exactly.
    using Render = std::function<std::vector<float>()>;
    static constexpr float kSampleScale = 32768.0f;
    // About 5 ms: short enough that a stop is heard at once, long enough to be no click.
    static constexpr int kFadeSamples = kSampleRate / 200;
    // The loudest the mix may come out, a quarter of a decibel under full scale: a pile
    // of loud voices is bent towards it, never flattened against the speaker's limit.
    static constexpr float kCeiling = 0.97f;

    // Throws std::invalid_argument when framesPerSecond or voices is not positive.
    explicit Mixer(int framesPerSecond = 30, int voices = 24);

    // Registers a sound; `render` is called lazily (only when output is enabled and the sound is
    // first played or held), once, and once more each time its samples were let go. Throws
    // std::invalid_argument on a negative length or a name that is already registered.
    int addSound(std::string name, int lengthSamples, Render render);
    int find(std::string_view name) const; // -1 when unknown
    const std::string& name(int id) const; // throws std::out_of_range on an unknown id
    int soundCount() const;

    // Unknown ids are ignored (play returns false, isPlaying false), so that
    // play(find("meow"), ...) is safe when the sound was never registered.
    bool play(int id, bool loop, int priority); // false when no voice could be had
    // Every playing voice of the sound; 1 = normal; <= 0 (and NaN) ignored.
    void setPitch(int id, double pitch);
    // A stopped voice (and one taken by a new sound) is over for the game at once: isPlaying
    // answers false and its voice is free. What is heard fades out over kFadeSamples instead of
    // stopping dead mid-wave, which the speaker would give as a click.
    void stop(int id); // every voice of the sound
    void stopAll();
    bool isPlaying(int id) const;
    int voicesInUse() const;
    void setFramesPerSecond(int fps); // throws std::invalid_argument when fps is not positive

    // Advances the game clock by one frame: every voice moves on by (sampleRate / fps) * pitch
    // samples; one-shot voices that reach their end are freed; looping voices wrap. When output is
    // enabled, the same frame's samples are mixed into the output queue first.
    void advanceFrame();
    void enableOutput(bool on); // off by default (headless)

    // Audio thread: copies up to `count` queued samples into `out`, fills the rest with silence,
    // returns how many were real. Thread-safe against the game thread. The queue holds at most
    // six frames (200 ms at 30 fps) so latency cannot grow; excess oldest samples are dropped.
    std::size_t pull(float* out, std::size_t count);

    // From now on sounds are made on a thread of their own, never on the
    // game's: the sounds held are made ahead, shortest first; a sound played
    // before it is made is made next, and is heard from wherever the game's
    // clock has got to by the time it is ready (until then its voice plays
    // silence, but counts as playing all the same). Sounds neither held nor
    // heard now let their samples go; they are made again when needed.
    // Unknown ids are left out. Where there are no threads (a web page) the
    // samples go all the same, and sounds are made when they first play.
    void holdSounds(const std::vector<int>& ids);
    // Without the maker thread (a web page), with output on: makes one held
    // sound that is not made yet, in the order the maker would; false when
    // there is none.
    bool makeOneHeld();
    // The sound makeOneHeld() would make next, or -1 when there is none.
    int nextHeld();
    // Leaves that one to be made when it first plays.
    void skipNextHeld();
    // The sound's length in samples; 0 for an unknown id.
    int lengthOf(int id) const;
    // Holds every sound, unless some were held already.
    void prerenderInBackground();
    // Whether the sound's samples are made (a render that threw never is).
    bool isMade(int id) const;
    ~Mixer();

  private:
    static constexpr int kQueueFrames = 6;

    struct Sound {
        std::string name;
        int length = 0;
        Render render;
        // One of the states below. The maker thread writes the samples only
        // while the sound is kMaking; the game thread reads them only once it
        // is kReady, and lets them go (back to kUnmade) under makeLock_.
        std::unique_ptr<std::atomic<int>> state = std::make_unique<std::atomic<int>>(kUnmade);
        std::vector<std::int16_t> samples; // exactly `length` long when kReady
    };
    enum : int { kUnmade, kMaking, kReady, kFailed };
    struct Voice {
        int sound = -1; // -1 when free
        double pos = 0; // in samples, from the start of the sound
        double pitch = 1;
        bool loop = false;
        int priority = 0;
        std::uint64_t started = 0; // play order, for stealing the oldest on a tie
    };
    // What is still heard of a stopped voice; no longer part of the game's clock.
    struct Fade {
        int sound = -1;
        double pos = 0; // in samples, of the next output sample
        double pitch = 1;
        bool loop = false;
        int done = 0; // fade samples already played, of kFadeSamples
    };

    bool validId(int id) const { return id >= 0 && id < static_cast<int>(sounds_.size()); }
    static bool ready(const Sound& s) { return s.state->load(std::memory_order_acquire) == kReady; }
    bool inUse(int id) const; // a voice or a fade plays it
    void ensureRendered(Sound& s);
    static void make(Sound& s); // render and keep; kFailed when the render throws
    void makeSoon(int id);      // first in the maker's queue
    void startMaking();
    void makeSounds();            // the maker thread
    void fadeOut(const Voice& v); // the voice itself is freed by the caller
    void mixFrame(int count, double firstOffset);
    void mixFades(int count);
    void pushToQueue(const float* samples, std::size_t count);
    void resizeQueue();

    int fps_ = 0;
    double step_ = 0; // samples per frame at pitch 1
    // Where the next frame's first output sample sits after the frame's start, in
    // 1/fps_ of a sample. Counted in whole numbers so that the output never gains
    // or loses a sample against the clock, whatever the frame rate.
    int outPhase_ = 0;
    std::uint64_t plays_ = 0; // voices started so far
    bool output_ = false;
    std::vector<Sound> sounds_;
    // Sounds are made on the maker thread (holdSounds() was called).
    bool background_ = false;
    std::thread maker_;
    std::mutex makeLock_;
    std::condition_variable makeWake_;
    std::deque<int> toMake_;
    bool stopMaking_ = false;
    NameMap<int> byName_;
    std::vector<Voice> voices_;
    // Every voice from here on is free: a new sound takes the first free
    // voice, so the ones in use sit at the front, and the frame's work on
    // the voices goes no further than this.
    std::size_t voicesEnd_ = 0;
    std::span<Voice> inUse() { return {voices_.data(), voicesEnd_}; }
    std::span<const Voice> inUse() const { return {voices_.data(), voicesEnd_}; }
    std::vector<Fade> fades_;    // at most one per voice, reserved up front
    std::vector<float> scratch_; // one frame of mixed samples, reused

    // Shared with the audio thread; everything else belongs to the game thread.
    std::mutex queueLock_;
    std::vector<float> queue_; // ring buffer
    std::size_t queueHead_ = 0;
    std::size_t queueSize_ = 0;
};

} // namespace rt
