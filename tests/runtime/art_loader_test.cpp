// Art rasterised by worker threads arrives whole, once, and in table order;
// a missing file is still named.

#include <gtest/gtest.h>

#include "pawplay.h"
#include "runtime/sdl/art_loader.h"

namespace {

TEST(ArtLoader, WorkersAndTheGameThreadShareTheFramesWithoutLosingOne) {
    game::registerContent();
    std::vector<std::pair<const rt::Sprite*, int>> frames;
    for (const rt::Sprite& s : rt::sprites().all())
        if (s.name.starts_with("sprBack") || s.name.starts_with("sprGame"))
            for (int f = 0; f < s.frames; ++f) frames.emplace_back(&s, f);
    rt::ArtLoader loader(3);
    // Take from the far end while the workers start from the front, so both
    // ways of getting a frame (finished by a worker, or made on the spot) happen.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        SDL_Surface* s = loader.take(*it->first, it->second);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, it->first->width);
        EXPECT_EQ(s->h, it->first->height);
        SDL_FreeSurface(s);
    }
    for (const auto& [sprite, frame] : loader.ready(1000))
        EXPECT_FALSE(sprite->name.starts_with("sprBack")) << "a taken frame is not offered again";
}

TEST(ArtLoader, AMissingFileIsNamedWhereverItWasRasterised) {
    game::registerContent();
    if (!rt::sprites().find("sprTestNoArt"))
        rt::sprites().add(rt::SpriteDef{"sprTestNoArt", 1, 8, 8});
    rt::ArtLoader loader(2);
    try {
        SDL_FreeSurface(loader.take(rt::sprites().get("sprTestNoArt"), 0));
        FAIL() << "expected a missing-art error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("sprTestNoArt_0.svg"), std::string::npos);
    }
}

} // namespace
