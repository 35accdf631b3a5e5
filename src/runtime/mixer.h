#pragma once
// The game's sound mixer. Whether a sound is still playing is decided by the
// mixer's own clock, which moves on one game frame at a time, so the game's
// logic, its tests and its replays give the same answers with or without a
// sound card. The device (when there is one) only plays back what the mixer
// has already queued.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
    // first played), at most once. Throws std::invalid_argument on a negative length or a name
    // that is already registered.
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

    // Renders every sound on a thread of its own, shortest first, so that a
    // long song does not stall the frame that first plays it. All sounds must
    // be registered before; the thread is joined by the destructor.
    void prerenderInBackground();
    ~Mixer();

  private:
    static constexpr int kQueueFrames = 6;

    struct Sound {
        std::string name;
        int length = 0;
        Render render;
        // Rendering may happen on the prerender thread: `ready` says the
        // samples are there to read; `renderLock` guards making them.
        std::unique_ptr<std::atomic<bool>> ready = std::make_unique<std::atomic<bool>>(false);
        std::unique_ptr<std::mutex> renderLock = std::make_unique<std::mutex>();
        std::vector<std::int16_t> samples; // empty until rendered
    };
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
    void ensureRendered(Sound& s);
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
    std::thread prerender_;
    std::atomic<bool> stopPrerender_{false};
    std::map<std::string, int, std::less<>> byName_;
    std::vector<Voice> voices_;
    std::vector<Fade> fades_;    // at most one per voice, reserved up front
    std::vector<float> scratch_; // one frame of mixed samples, reused

    // Shared with the audio thread; everything else belongs to the game thread.
    std::mutex queueLock_;
    std::vector<float> queue_; // ring buffer
    std::size_t queueHead_ = 0;
    std::size_t queueSize_ = 0;
};

} // namespace rt
