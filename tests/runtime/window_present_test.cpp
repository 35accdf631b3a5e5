// The software renderer draws each frame straight onto the window's own
// pixels, which keep the frame before it, and redraws only what changed: what
// the window shows must stay, frame after frame, the same frame drawn whole
// on a surface of its own, with sprites moving, a marker pulsing, a clock
// ticking, a large cat growing (scaled as it is drawn, straight into the
// window's pixels), the window uncovered now and then, and the window made
// taller, so that the canvas lies letterboxed in it, and back. On SDL's dummy video
// driver, whose window keeps its pixels in memory.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pawplay.h"
#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/sdl/window.h"
#include "runtime/world.h"
#include "support/game_fixture.h"

namespace {

struct Wanderer : rt::Instance {
    Wanderer() { setSprite("sprMouseSelect"); }
    void onStep() override { x += 7; }
};

struct Pulser : rt::Instance {
    Pulser() { setSprite("sprSelectSmall"); }
    void onStep() override { xscale = yscale = 1 + 0.05 * (1 - std::cos(world().frame() * 0.21)); }
};

struct Clock : rt::Instance {
    void onDraw() override {
        rt::TextDraw t{0, "", 700, 60, rt::kWhite};
        const std::string text = "1:" + std::to_string(10 + world().frame() / 5 % 50);
        t.text = text;
        world().canvas().text(t);
    }
};

// The party's cat: too large to keep a copy at each size, it is scaled as it
// is drawn, growing and shrinking every third frame; faded, SDL blends its
// scaled rows. The frames between are drawn in patches.
struct Cat : rt::Instance {
    Cat() { setSprite("sprIntro"); }
    void onStep() override { xscale = yscale = 1.05 + 0.03 * (world().frame() / 3 % 20); }
};

struct FadedCat : Cat {
    FadedCat() { alpha = 0.6; }
};

// Turned now and then: turned whole by SDL first, it is cut by a patch as it is.
struct Spinner : rt::Instance {
    Spinner() { setSprite("sprMouseSelect"); }
    void onStep() override {
        if (world().frame() % 4 == 0) angle += 30;
    }
};

// A large veil shown and hidden in turns: half the canvas changes, so each
// of those frames is drawn whole, over frames drawn in patches.
struct Veil : rt::Instance {
    void onDraw() override {
        if (world().frame() / 6 % 2)
            world().canvas().rect(rt::Rect{50, 200, 900, 700}, rt::Color{200, 60, 60}, 0.5, true);
    }
};

// Sizes of the window, from the given frame on.
struct Resize {
    int frame, w, h;
};

class SoftwareWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        game::registerContent();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

    // Plays `frames` frames of a room holding what `populate` makes, in a
    // window and, drawn whole each frame, on a surface of its own; checks
    // after each frame that the window shows that picture, and black beside
    // the canvas.
    template <class Populate>
    void showsEachFrameWhole(const char* backdrop, int frames, const std::vector<Resize>& resizes,
                             const std::vector<int>& uncovered, Populate populate) {
        testing_support::TempDir dir;
        rt::Mixer mixer{30};
        rt::IniStorage ini{dir.path()};
        rt::Window window;
        if (!window.open("pawplay test", nullptr, rt::RendererChoice::Software))
            GTEST_SKIP() << "no window on the dummy driver: " << SDL_GetError();
        ASSERT_EQ(window.rendererName(), "software");
        rt::RoomDef r;
        r.name = "rmA";
        r.backdrop = backdrop;
        r.background = rt::Color{40, 90, 160};
        rt::World world(rt::WorldServices{mixer, ini, nullptr}, std::vector<rt::RoomDef>{r});
        world.start(0);
        populate(world);
        // The window's own 32-bit RGB, with copies of the pictures drawn
        // larger or smaller, as the window keeps them.
        rt::SoftwareCanvas whole(1, SDL_PIXELFORMAT_RGB888);
        whole.canvas().keepScaledCopies(true);
        for (int f = 0; f < frames; ++f) {
            for (const Resize& z : resizes)
                if (z.frame == f) {
                    SDL_SetWindowSize(window.handle(), z.w, z.h);
                    // A new surface's pixels are whatever its memory held
                    // (on X, memory just taken): here, white.
                    if (SDL_Surface* fresh = SDL_GetWindowSurface(window.handle()))
                        SDL_FillRect(fresh, nullptr, SDL_MapRGB(fresh->format, 255, 255, 255));
                }
            for (const int u : uncovered)
                if (u == f) {
                    SDL_Event e{};
                    e.type = SDL_WINDOWEVENT;
                    e.window.event = SDL_WINDOWEVENT_EXPOSED;
                    SDL_PushEvent(&e);
                }
            window.pump([&world](const rt::RawEvent& e) { world.input().queue(e); });
            world.step();
            window.drawFrame(world);
            window.present();
            world.draw(whole.canvas());
            whole.finish();
            const long off = window.pixelsNotShown(whole.surface());
            ASSERT_GE(off, 0) << "frame " << f << ": the window's pixels cannot be read";
            EXPECT_EQ(off, 0) << "frame " << f;
            EXPECT_EQ(litBesideTheCanvas(window), 0) << "frame " << f;
        }
    }

    // Pixels of the window outside the canvas that are not black.
    static long litBesideTheCanvas(const rt::Window& window) {
        SDL_Surface* s = SDL_GetWindowSurface(window.handle());
        if (!s) return -1;
        const SDL_Rect c = window.canvasArea();
        long lit = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                              y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                lit += !inside && (row[x] & 0xFFFFFF) != 0;
            }
        }
        return lit;
    }
};

// Over a backdrop a frame is drawn over the last one; without one, a frame
// drawn whole is cleared to the room's colour first.
TEST_F(SoftwareWindow, ShowsWhatIsDrawnWholeFrameAfterFrame) {
    for (const char* backdrop : {"sprBackGame1menu", ""}) {
        SCOPED_TRACE(std::string("backdrop \"") + backdrop + "\"");
        showsEachFrameWhole(backdrop, 40, {}, {25}, [](rt::World& world) {
            world.create<Wanderer>(100, 300);
            world.create<Wanderer>(400, 500);
            world.create<Pulser>(512, 563);
            world.create<Clock>(0, 0);
            world.create<Spinner>(150, 150);
            world.create<Veil>(0, 0);
        });
    }
}

// A taller window letterboxes the canvas at the same pixel scale, 66 pixels
// down, drawn through the canvas texture; back at the canvas's size the
// window's surface is new, without the old picture, and drawn on again. No backdrop: each frame
// drawn whole is cleared to the room's colour first, in the canvas only.
TEST_F(SoftwareWindow, ShowsWhatIsDrawnWholeWithALargeCatScaledAsItIsDrawnLetterboxed) {
    showsEachFrameWhole("", 36, {{13, 1024, 900}, {28, 1024, 768}}, {20}, [](rt::World& world) {
        world.create<Cat>(512, 384).depth = 10;
        world.create<Wanderer>(100, 300);
        world.create<Wanderer>(80, 650);
        world.create<FadedCat>(900, 600).depth = 5;
        world.create<Spinner>(150, 150);
        world.create<Clock>(0, 0);
    });
}

} // namespace
