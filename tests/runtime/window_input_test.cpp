// The window's event handling, on SDL's dummy video driver: events as
// SDL reports them reach the game's input, a click or a touch quicker than a
// frame is still a press and then a release, a finger on the screen's corner
// holds that corner's key, and a touch lands on the canvas where it shows.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/sdl/window.h"
#include "runtime/sprite.h"
#include "runtime/world.h"
#include "support/game_fixture.h"

namespace {

using rt::RawEvent;

struct Button : rt::Instance {
    std::vector<long> taps;
    Button() { setSprite("sprWindowButton"); }
    void onTap() override { taps.push_back(world().frame()); }
};

class WindowInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window is never shown on a display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (!rt::sprites().find("sprWindowButton"))
            rt::sprites().add(rt::SpriteDef{"sprWindowButton", 1, 64, 64});
        window_ = std::make_unique<rt::Window>();
        if (!window_->open("pawplay test"))
            GTEST_SKIP() << "no window on the dummy driver: " << SDL_GetError();
        rt::RoomDef r;
        r.name = "rmA";
        world_ = std::make_unique<rt::World>(rt::WorldServices{mixer_, ini_, nullptr},
                                             std::vector<rt::RoomDef>{r});
        world_->start(0);
        pump(); // what opening the window reported
    }
    void TearDown() override {
        world_.reset();
        const bool opened = window_ != nullptr;
        window_.reset();
        if (opened) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    void pump() {
        window_->pump([this](const RawEvent& e) { world_->input().queue(e); });
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event mouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1;
        return e;
    }

    testing_support::TempDir dir_;
    rt::Mixer mixer_{30};
    rt::IniStorage ini_{dir_.path()};
    std::unique_ptr<rt::Window> window_;
    std::unique_ptr<rt::World> world_;
};

TEST_F(WindowInput, AClickQuickerThanAFrameIsAPressThenARelease) {
    auto& button = world_->create<Button>(100, 100);
    rt::Input& in = world_->input();
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    push(mouseButton(SDL_MOUSEBUTTONUP, 100, 100));
    pump();
    world_->runFrame();
    EXPECT_TRUE(in.pointerPressed());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_TRUE(button.taps.empty());
    world_->runFrame();
    EXPECT_TRUE(in.pointerReleased());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(button.taps, std::vector<long>{2});
}

TEST_F(WindowInput, AQuickTouchOnTheScreensCornerHoldsThatCornersKey) {
    rt::Input& in = world_->input();
    in.addVirtualKey(rt::Key::P, {784, 528, 1024, 768});
    // The bottom-right corner of the screen, as the touch driver reports it.
    push(finger(SDL_FINGERDOWN, 1.0f, 1.0f));
    push(finger(SDL_FINGERUP, 1.0f, 1.0f));
    pump();
    world_->runFrame();
    EXPECT_TRUE(in.keyPressed(rt::Key::P));
    EXPECT_TRUE(in.held(0));
    EXPECT_GE(in.x(0), 1023);
    EXPECT_GE(in.y(0), 767);
    world_->runFrame();
    EXPECT_TRUE(in.keyReleased(rt::Key::P));
    EXPECT_FALSE(in.held(0));
}

TEST_F(WindowInput, TouchesInAWideWindowLandWhereTheCanvasShowsThem) {
    // A 1280 x 768 window shows the canvas between x 128 and 1152, with a
    // margin of 128 pixels on either side.
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 1280, 768);
    pump();
    struct Case {
        float windowX; // as a touch driver reports it, 0 to 1 across the window
        double canvasX;
    };
    const Case cases[] = {
        {0.5f, 512}, {0.3f, 256}, {0.1f, 0}, {0.9f, 1024}, {0.02f, 0}, {0.98f, 1024}, {1.0f, 1024},
    };
    rt::Input& in = world_->input();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowX);
        push(finger(SDL_FINGERDOWN, c.windowX, 0.25f));
        push(finger(SDL_FINGERUP, c.windowX, 0.25f));
        pump();
        world_->runFrame();
        EXPECT_TRUE(in.held(0));
        EXPECT_NEAR(in.x(0), c.canvasX, 0.5);
        EXPECT_NEAR(in.y(0), 192, 0.5);
        world_->runFrame();
    }
}

} // namespace
