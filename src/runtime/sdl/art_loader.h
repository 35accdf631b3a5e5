#pragma once
// Turns the SVG art into pictures. In a window, worker threads rasterise the
// frames asked for (the room on screen first, then the rooms it leads to)
// at the window's pixel size, so that no room's first frame waits for its
// art; whatever is drawn before a worker got to it is rasterised on the spot.

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sprite.h"

namespace rt {

// One frame of a sprite at one size in pixels.
struct ArtKey {
    const Sprite* sprite = nullptr;
    int frame = 0;
    int w = 0, h = 0;
    bool operator==(const ArtKey&) const = default;
};

// The frame at the sprite table's size times `scale` (at least a pixel a
// side). With `largestSide`, a picture that would be wider or taller than
// that (a renderer's largest texture) is made smaller, keeping its shape.
ArtKey artKey(const Sprite& sprite, int frame, double scale = 1, int largestSide = 0);

class ArtLoader {
  public:
    // Rasterises one frame at the key's size; throws naming the file.
    static SDL_Surface* rasterise(const ArtKey& key);
    // How many frames have been rasterised in this process, on any thread.
    static int rasterisedCount() { return rasterised_.load(); }

    explicit ArtLoader(int threads);
    ~ArtLoader();
    ArtLoader(const ArtLoader&) = delete;
    ArtLoader& operator=(const ArtLoader&) = delete;

    // The frames to rasterise, in this order, instead of those asked for
    // before. A frame already being rasterised is finished; finished ones
    // that are no longer asked for are dropped.
    void request(const std::vector<ArtKey>& keys);
    // The frame's picture (the caller owns it): a worker's, awaited if one is
    // at it, or rasterised now. Throws naming the file when it cannot be made.
    SDL_Surface* take(const ArtKey& key);
    // Up to `max` pictures that workers have finished, in the order they
    // finished; the caller owns them. Frames that could not be made are left
    // out (taking them names the file).
    struct Finished {
        ArtKey key;
        SDL_Surface* surface;
    };
    std::vector<Finished> ready(int max);
    // Nothing asked for is waiting or being rasterised.
    bool idle();

  private:
    static inline std::atomic<int> rasterised_{0};
    struct Done {
        ArtKey key;
        SDL_Surface* surface;
        std::string error;
    };
    void work();

    std::deque<ArtKey> queue_;
    std::vector<ArtKey> working_;
    std::deque<Done> done_;
    // Workers wait while many pictures are finished but not taken, so that
    // memory holds a few surfaces at a time, not a whole game's.
    // Counted in bytes, so that a room's small pictures never wait behind
    // each other while its first frame needs them; a few backdrops' worth.
    static constexpr std::size_t kMostWaitingBytes = 16u << 20;
    static constexpr std::size_t kMostWaiting = 64;
    bool tooManyWaiting() const {
        std::size_t bytes = 0;
        for (const Done& d : done_)
            if (d.surface) bytes += static_cast<std::size_t>(d.surface->pitch) * d.surface->h;
        return done_.size() >= kMostWaiting || bytes >= kMostWaitingBytes;
    }
    bool stop_ = false;
    const int threads_;
    int running_ = 0;                    // workers that have not ended
    std::vector<std::thread::id> ended_; // workers that ended, to be joined
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};

} // namespace rt
