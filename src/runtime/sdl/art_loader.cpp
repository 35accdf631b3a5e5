#include "runtime/sdl/art_loader.h"

#include <SDL_image.h>

#include <stdexcept>

#include "runtime/font.h"

namespace rt {

SDL_Surface* ArtLoader::rasterise(const Sprite& s, int frame) {
    const std::string file = assetDir() + "/art/" + s.name + "_" + std::to_string(frame) + ".svg";
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) throw std::runtime_error("missing art: " + file);
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, s.width, s.height);
    SDL_RWclose(rw);
    if (!surface) throw std::runtime_error("unreadable art: " + file + ": " + IMG_GetError());
    return surface;
}

ArtLoader::ArtLoader(int threads, const std::vector<const Sprite*>& first) {
    auto add = [this](const Sprite& s) {
        for (int f = 0; f < s.frames; ++f) {
            if (!index_.emplace(key(s, f), jobs_.size()).second) continue;
            Job& job = jobs_.emplace_back();
            job.sprite = &s;
            job.frame = f;
        }
    };
    for (const Sprite* s : first)
        if (s) add(*s);
    for (const Sprite& s : sprites().all()) add(s);
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ArtLoader::~ArtLoader() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    taken_.notify_all();
    for (std::thread& t : workers_) t.join();
    for (Job& job : jobs_)
        if (job.state == Done && job.surface) SDL_FreeSurface(job.surface);
}

void ArtLoader::finish(Job& job) {
    try {
        job.surface = rasterise(*job.sprite, job.frame);
    } catch (const std::exception& e) {
        job.error = e.what();
    }
    {
        std::lock_guard guard(lock_);
        job.state = Done;
        ++waiting_;
    }
    done_.notify_all();
}

void ArtLoader::work() {
    while (!stop_) {
        {
            std::unique_lock guard(lock_);
            taken_.wait(guard, [this] { return stop_ || waiting_ < kMostWaiting; });
        }
        if (stop_) return;
        const std::size_t i = next_++;
        if (i >= jobs_.size()) return;
        int expected = Pending;
        if (jobs_[i].state.compare_exchange_strong(expected, Working)) finish(jobs_[i]);
    }
}

SDL_Surface* ArtLoader::take(const Sprite& sprite, int frame) {
    const auto it = index_.find(key(sprite, frame));
    if (it == index_.end()) return rasterise(sprite, frame);
    Job& job = jobs_[it->second];
    int expected = Pending;
    if (job.state.compare_exchange_strong(expected, Working)) finish(job);
    {
        std::unique_lock guard(lock_);
        done_.wait(guard, [&] { return job.state != Working; });
        if (job.state == Taken) return rasterise(sprite, frame);
        job.state = Taken;
        --waiting_;
    }
    taken_.notify_all();
    if (!job.error.empty()) throw std::runtime_error(job.error);
    SDL_Surface* s = job.surface;
    job.surface = nullptr;
    return s;
}

std::vector<std::pair<const Sprite*, int>> ArtLoader::ready(int max) {
    std::vector<std::pair<const Sprite*, int>> out;
    while (readyCursor_ < jobs_.size() && static_cast<int>(out.size()) < max) {
        Job& job = jobs_[readyCursor_];
        const int state = job.state;
        if (state == Pending || state == Working) break; // keep table order
        if (state == Done && job.error.empty()) out.emplace_back(job.sprite, job.frame);
        ++readyCursor_;
    }
    return out;
}

} // namespace rt
