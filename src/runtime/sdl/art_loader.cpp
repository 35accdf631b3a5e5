#include "runtime/sdl/art_loader.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/font.h"

namespace rt {

ArtKey artKey(const Sprite& s, int frame, double scale, int largestSide) {
    if (largestSide > 0)
        scale = std::min({scale, double(largestSide) / std::max(s.width, 1),
                          double(largestSide) / std::max(s.height, 1)});
    auto side = [scale](int n) { return std::max(1, static_cast<int>(std::lround(n * scale))); };
    return {&s, frame, side(s.width), side(s.height)};
}

SDL_Surface* ArtLoader::rasterise(const ArtKey& key) {
    const std::string file =
        assetDir() + "/art/" + key.sprite->name + "_" + std::to_string(key.frame) + ".svg";
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) throw std::runtime_error("missing art: " + file);
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, key.w, key.h);
    SDL_RWclose(rw);
    ++rasterised_;
    if (!surface) throw std::runtime_error("unreadable art: " + file + ": " + IMG_GetError());
    return surface;
}

ArtLoader::ArtLoader(int threads) : threads_(std::max(threads, 1)) {
#ifdef __GLIBC__
    // Pictures are large and come and go with the rooms. glibc would raise
    // its mmap threshold after the first one is freed and keep the next ones'
    // pages in each worker's arena, which malloc_trim cannot return; a fixed
    // threshold, set before the first picture is made, gives every large
    // buffer back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

ArtLoader::~ArtLoader() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
    for (Done& d : done_)
        if (d.surface) SDL_FreeSurface(d.surface);
}

void ArtLoader::work() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return stop_ || queue_.empty() || !tooManyWaiting(); });
        // A worker ends when there is nothing left to make: what the
        // rasteriser keeps for each thread goes with it, and the next
        // request starts workers anew.
        if (stop_ || queue_.empty()) {
            --running_;
            ended_.push_back(std::this_thread::get_id());
            return;
        }
        const ArtKey key = queue_.front();
        queue_.pop_front();
        working_.push_back(key);
        guard.unlock();
        Done d{key, nullptr, {}};
        try {
            d.surface = rasterise(key);
        } catch (const std::exception& e) {
            d.error = e.what();
        }
        guard.lock();
        working_.erase(std::find(working_.begin(), working_.end(), key));
        done_.push_back(std::move(d));
        changed_.notify_all();
    }
}

void ArtLoader::request(const std::vector<ArtKey>& keys) {
    {
        std::lock_guard guard(lock_);
        auto asked = [&keys](const ArtKey& k) {
            return std::find(keys.begin(), keys.end(), k) != keys.end();
        };
        for (auto it = done_.begin(); it != done_.end();) {
            if (asked(it->key)) {
                ++it;
                continue;
            }
            if (it->surface) SDL_FreeSurface(it->surface);
            it = done_.erase(it);
        }
        queue_.clear();
        for (const ArtKey& k : keys) {
            const bool started =
                std::find(working_.begin(), working_.end(), k) != working_.end() ||
                std::any_of(done_.begin(), done_.end(), [&k](const Done& d) { return d.key == k; });
            if (!started && std::find(queue_.begin(), queue_.end(), k) == queue_.end())
                queue_.push_back(k);
        }
        // Workers that ended are joined; one that counted itself out only
        // lets go of the lock on its way out.
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (std::find(ended_.begin(), ended_.end(), it->get_id()) == ended_.end()) {
                ++it;
                continue;
            }
            it->join();
            it = workers_.erase(it);
        }
        ended_.clear();
        const int wanted = std::min<int>(threads_, static_cast<int>(queue_.size()));
        for (; running_ < wanted; ++running_)
            workers_.emplace_back([this] {
                work();
                // SDL keeps an error message for each thread that set one;
                // threads it did not start must give it back themselves.
                SDL_TLSCleanup();
            });
    }
    changed_.notify_all();
}

SDL_Surface* ArtLoader::take(const ArtKey& key) {
    {
        std::unique_lock guard(lock_);
        for (;;) {
            const auto done = std::find_if(done_.begin(), done_.end(),
                                           [&key](const Done& d) { return d.key == key; });
            if (done != done_.end()) {
                Done d = std::move(*done);
                done_.erase(done);
                guard.unlock();
                changed_.notify_all();
                if (!d.error.empty()) throw std::runtime_error(d.error);
                return d.surface;
            }
            if (std::find(working_.begin(), working_.end(), key) == working_.end()) break;
            changed_.wait(guard);
        }
        const auto queued = std::find(queue_.begin(), queue_.end(), key);
        if (queued != queue_.end()) queue_.erase(queued);
    }
    return rasterise(key);
}

std::vector<ArtLoader::Finished> ArtLoader::ready(int max) {
    std::vector<Finished> out;
    {
        std::lock_guard guard(lock_);
        while (!done_.empty() && static_cast<int>(out.size()) < max) {
            Done d = std::move(done_.front());
            done_.pop_front();
            if (d.error.empty()) out.push_back({d.key, d.surface});
        }
    }
    if (!out.empty()) changed_.notify_all();
    return out;
}

bool ArtLoader::idle() {
    std::lock_guard guard(lock_);
    return queue_.empty() && working_.empty();
}

} // namespace rt
