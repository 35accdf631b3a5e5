#pragma once
// Turns the SVG art into pictures. In a window, worker threads rasterise
// every sprite frame in table order while the intro plays, so that no room's
// first frame waits for its art; whatever is needed before a worker got to it
// is rasterised on the spot.

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/sprite.h"

namespace rt {

class ArtLoader {
  public:
    // Rasterises one frame at the sprite table's size; throws naming the file.
    static SDL_Surface* rasterise(const Sprite& sprite, int frame);

    // `first` are rasterised before the rest of the table (the room on screen).
    explicit ArtLoader(int threads, const std::vector<const Sprite*>& first = {});
    ~ArtLoader();
    ArtLoader(const ArtLoader&) = delete;
    ArtLoader& operator=(const ArtLoader&) = delete;

    // The frame's picture (the caller owns it): a worker's, awaited if one is
    // at it, or rasterised now. Each frame can be taken once.
    SDL_Surface* take(const Sprite& sprite, int frame);
    // Up to `max` frames that workers have finished and nobody has taken.
    std::vector<std::pair<const Sprite*, int>> ready(int max);

  private:
    enum State : int { Pending, Working, Done, Taken };
    struct Job {
        const Sprite* sprite;
        int frame;
        std::atomic<int> state{Pending};
        SDL_Surface* surface = nullptr;
        std::string error;
    };
    static std::string key(const Sprite& s, int frame) {
        return s.name + "#" + std::to_string(frame);
    }
    void work();
    void finish(Job& job);

    std::deque<Job> jobs_;
    std::unordered_map<std::string, std::size_t> index_;
    std::atomic<std::size_t> next_{0};
    // Pictures finished but not yet taken; workers wait while there are many,
    // so that memory holds a few surfaces at a time, not the whole game's.
    int waiting_ = 0;
    static constexpr int kMostWaiting = 8;
    std::atomic<bool> stop_{false};
    std::size_t readyCursor_ = 0;
    std::mutex lock_;
    std::condition_variable done_;
    std::condition_variable taken_;
    std::vector<std::thread> workers_;
};

} // namespace rt
