// Art rasterised by worker threads arrives whole, once, at the size asked
// for; a frame asked for no longer is dropped, and a missing file is still
// named.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "pawplay.h"
#include "runtime/sdl/art_loader.h"

namespace {

std::vector<rt::ArtKey> framesOf(const std::string& prefix, double scale) {
    std::vector<rt::ArtKey> keys;
    for (const rt::Sprite& s : rt::sprites().all())
        if (s.name.starts_with(prefix))
            for (int f = 0; f < s.frames; ++f) keys.push_back(rt::artKey(s, f, scale));
    return keys;
}

void awaitIdle(rt::ArtLoader& loader) {
    for (int i = 0; i < 2000 && !loader.idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(ArtLoader, WorkersAndTheGameThreadShareTheFramesWithoutLosingOne) {
    game::registerContent();
    for (const double scale : {1.0, 1.5}) {
        std::vector<rt::ArtKey> frames = framesOf("sprBack", scale);
        for (const rt::ArtKey& k : framesOf("sprGame", scale)) frames.push_back(k);
        rt::ArtLoader loader(3);
        loader.request(frames);
        // Take from the far end while the workers start from the front, so both
        // ways of getting a frame (finished by a worker, or made on the spot) happen.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            SDL_Surface* s = loader.take(*it);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->w, it->w) << it->sprite->name << " at " << scale;
            EXPECT_EQ(s->h, it->h) << it->sprite->name << " at " << scale;
            EXPECT_EQ(it->w, std::lround(it->sprite->width * scale));
            SDL_FreeSurface(s);
        }
        awaitIdle(loader);
        EXPECT_TRUE(loader.ready(1000).empty()) << "a taken frame is not offered again";
    }
}

TEST(ArtLoader, OnlyTheLatestRequestIsMadeAndOffered) {
    game::registerContent();
    const std::vector<rt::ArtKey> old = framesOf("sprBackGame4", 1);
    const std::vector<rt::ArtKey> latest = framesOf("sprSound", 0.5);
    rt::ArtLoader loader(2);
    loader.request(old);
    loader.request(latest);
    std::vector<rt::ArtLoader::Finished> got;
    for (int i = 0; i < 2000 && got.size() < latest.size(); ++i) {
        for (const auto& f : loader.ready(4)) got.push_back(f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    awaitIdle(loader);
    for (const auto& f : loader.ready(1000)) got.push_back(f);
    // The frames of the first request that workers had already started may
    // still come; everything of the latest comes, each once, at its size.
    std::size_t fromLatest = 0, fromOld = 0;
    for (const auto& f : got) {
        const bool inLatest = std::find(latest.begin(), latest.end(), f.key) != latest.end();
        fromLatest += inLatest;
        fromOld += !inLatest;
        EXPECT_EQ(f.surface->w, f.key.w);
        SDL_FreeSurface(f.surface);
    }
    EXPECT_EQ(fromLatest, latest.size());
    EXPECT_LE(fromOld, 2u) << "at most what the two workers had started";
}

TEST(ArtLoader, AMissingFileIsNamedWhereverItWasRasterised) {
    game::registerContent();
    if (!rt::sprites().find("sprTestNoArt"))
        rt::sprites().add(rt::SpriteDef{"sprTestNoArt", 1, 8, 8});
    const rt::ArtKey key = rt::artKey(rt::sprites().get("sprTestNoArt"), 0);
    for (const bool byWorker : {false, true}) {
        rt::ArtLoader loader(2);
        if (byWorker) {
            loader.request({key});
            awaitIdle(loader);
        }
        try {
            SDL_FreeSurface(loader.take(key));
            FAIL() << "expected a missing-art error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("sprTestNoArt_0.svg"), std::string::npos);
        }
    }
}

} // namespace
