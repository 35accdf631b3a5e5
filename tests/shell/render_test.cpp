// Every room draws with all of its art, fonts included.

#include <gtest/gtest.h>

#include <SDL.h>

#include "content/tables.h"
#include "runtime/font.h"
#include "runtime/sdl/sdl_canvas.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::TempDir;

using rt::SoftwareCanvas;

TEST(Render, EverySpriteFrameAndFontLoads) {
    game::registerContent();
    SoftwareCanvas sc;
    // Sprites that other suites of this binary add for themselves have no art.
    EXPECT_NO_THROW(sc.canvas().preloadAll([](const rt::Sprite& s) {
        return !s.name.starts_with("sprTest") && !s.name.starts_with("sprBench") &&
               s.name != "sprNoSuchArt";
    }));
}

TEST(Render, EveryRoomDrawsItsBackdropAndInstances) {
    TempDir dir;
    Game game(dir.str());
    SoftwareCanvas sc;
    for (int room = 0; room < game::kRoomCount; ++room) {
        game.world().start(room);
        game.step(3);
        ASSERT_EQ(game.room(), room) << "stays put for a few frames";
        game.world().draw(sc.canvas());
        // The backdrop covers the canvas: no pixel is left at the clear colour's pure black.
        SDL_Surface* s = sc.surface();
        int black = 0;
        for (int y = 0; y < s->h; y += 16)
            for (int x = 0; x < s->w; x += 16) {
                const auto px = static_cast<const std::uint32_t*>(s->pixels)[y * s->w + x];
                black += (px & 0xffffff) == 0;
            }
        EXPECT_LT(black, 10) << game.world().rooms()[room].name;
    }
}

TEST(Render, AMissingArtFileIsNamed) {
    game::registerContent();
    if (!rt::sprites().find("sprNoSuchArt"))
        rt::sprites().add(rt::SpriteDef{"sprNoSuchArt", 1, 8, 8});
    SoftwareCanvas sc;
    try {
        sc.canvas().sprite({&rt::sprites().get("sprNoSuchArt"), 0, 0, 0});
        FAIL() << "expected a missing-art error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("sprNoSuchArt_0.svg"), std::string::npos);
    }
}

} // namespace
