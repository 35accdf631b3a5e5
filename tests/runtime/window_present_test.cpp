// The software renderer's window keeps the picture it was given last, so a
// frame drawn in patches is copied onto it in those patches only: what the
// window shows must stay, frame after frame, what the canvas texture holds,
// with sprites moving, a marker pulsing, a clock ticking and the window
// uncovered now and then. On SDL's dummy video driver, whose window keeps
// its pixels in memory.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pawplay.h"
#include "runtime/ini_store.h"
#include "runtime/mixer.h"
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

TEST(SoftwareWindow, ShowsWhatTheCanvasHoldsFrameAfterFrame) {
    game::registerContent();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing_support::TempDir dir;
    rt::Mixer mixer{30};
    rt::IniStorage ini{dir.path()};
    {
        rt::Window window;
        if (!window.open("pawplay test", nullptr, rt::RendererChoice::Software))
            GTEST_SKIP() << "no window on the dummy driver: " << SDL_GetError();
        ASSERT_EQ(window.rendererName(), "software");
        rt::RoomDef r;
        r.name = "rmA";
        r.backdrop = "sprBackGame1menu";
        rt::World world(rt::WorldServices{mixer, ini, nullptr}, std::vector<rt::RoomDef>{r});
        world.start(0);
        world.create<Wanderer>(100, 300);
        world.create<Wanderer>(400, 500);
        world.create<Pulser>(512, 563);
        world.create<Clock>(0, 0);
        for (int f = 0; f < 40; ++f) {
            if (f == 25) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_EXPOSED;
                SDL_PushEvent(&e);
            }
            window.pump([&world](const rt::RawEvent& e) { world.input().queue(e); });
            world.step();
            window.drawFrame(world);
            window.present();
            const long off = window.pixelsNotShown();
            if (off < 0) GTEST_SKIP() << "the window's pixels cannot be read here";
            EXPECT_EQ(off, 0) << "frame " << f;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace
