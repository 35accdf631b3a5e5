// Touch input as a frame sees it: a tap lands only on what was there before
// its press, and a press and release that both come between two frames are
// seen as a press in one frame and a release in the next.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/sprite.h"
#include "runtime/world.h"
#include "support/game_fixture.h"

namespace {

using rt::RawEvent;
using rt::World;

void ensureButtonSprite() {
    if (!rt::sprites().find("sprInputButton"))
        rt::sprites().add(rt::SpriteDef{"sprInputButton", 1, 64, 64});
}

// A 64 x 64 button that notes the frames it was tapped in.
struct Button : rt::Instance {
    std::vector<long> taps;
    Button() { setSprite("sprInputButton"); }
    void onTap() override { taps.push_back(world().frame()); }
};

// Makes a button at (100, 100) in the given frame, in its start-of-frame event
// (before that frame's taps) or in its every-frame event (after them).
struct ButtonMaker : rt::Instance {
    long at = -1;
    bool inStep = false;
    Button* made = nullptr;
    void onBeginStep() override {
        if (!inStep && world().frame() == at) made = &world().create<Button>(100, 100);
    }
    void onStep() override {
        if (inStep && world().frame() == at) made = &world().create<Button>(100, 100);
    }
};

// Leaves for the next room when tapped, or at the end of a given frame.
struct Door : rt::Instance {
    long leaveAt = -1;
    Door() { setSprite("sprInputButton"); }
    void onTap() override { world().next(); }
    void onStep() override {
        if (world().frame() == leaveAt) world().next();
    }
};

rt::RoomDef room(const char* name) {
    rt::RoomDef r;
    r.name = name;
    return r;
}

template <class T> rt::Placement placed(double x, double y) {
    return {[](World& w, double px, double py) -> rt::Instance& { return w.place<T>(px, py); },
            x,
            y,
            {}};
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { ensureButtonSprite(); }
    World& make(std::vector<rt::RoomDef> rooms = {room("rmA")}) {
        world_ =
            std::make_unique<World>(rt::WorldServices{mixer_, ini_, nullptr}, std::move(rooms));
        return *world_;
    }
    // Runs frames until `frame` has run, queueing before each frame the
    // events the script gives it.
    void runTo(World& w, long frame, const std::vector<std::pair<long, RawEvent>>& script) {
        while (w.frame() < frame) {
            for (const auto& [f, e] : script)
                if (f == w.frame() + 1) w.input().queue(e);
            w.runFrame();
        }
    }
    testing_support::TempDir dir_;
    rt::Mixer mixer_{30};
    rt::IniStorage ini_{dir_.path()};
    std::unique_ptr<World> world_;
};

TEST_F(InputTest, AReleaseTapsOnlyAButtonThatWasThereBeforeThePress) {
    // The finger comes down in frame 3 and lifts in frame 5, both at the
    // button's place; the button appears in the given frame.
    struct Case {
        const char* when;
        long madeIn;
        bool inStep;
        std::optional<long> tappedIn;
    };
    const Case cases[] = {
        {"a frame before the press", 2, true, 5},
        {"in the press's frame, before the taps", 3, false, std::nullopt},
        {"in the press's frame, after the taps", 3, true, std::nullopt},
        {"while the finger is held", 4, true, std::nullopt},
        {"in the release's frame, before the taps", 5, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        World& w = make();
        w.start(0);
        auto& maker = w.create<ButtonMaker>(0, 0);
        maker.at = c.madeIn;
        maker.inStep = c.inStep;
        runTo(w, 6, {{3, {RawEvent::Down, 0, 100, 100}}, {5, {RawEvent::Up, 0}}});
        ASSERT_NE(maker.made, nullptr);
        const std::vector<long> expected =
            c.tappedIn ? std::vector<long>{*c.tappedIn} : std::vector<long>{};
        EXPECT_EQ(maker.made->taps, expected);
    }
}

TEST_F(InputTest, ARoomEnteredWithAFingerDownTakesOnlyPressesMadeInIt) {
    // rmA asks for rmB in frame 3, so rmB starts at the end of frame 3 with
    // a button under the finger.
    struct Case {
        long press, release;
        std::optional<long> tappedIn;
    };
    const Case cases[] = {
        {1, 5, std::nullopt}, // held through the change
        {3, 5, std::nullopt}, // pressed in the frame that asked for the room
        {4, 5, 5},            // the new room's first frame: a tap as ever
        {4, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("press " + std::to_string(c.press) + ", release " + std::to_string(c.release));
        rt::RoomDef a = room("rmA"), b = room("rmB");
        b.placed.push_back(placed<Button>(100, 100));
        World& w = make({a, b});
        w.start(0);
        w.create<Door>(600, 600).leaveAt = 3;
        runTo(w, c.release + 1,
              {{c.press, {RawEvent::Down, 0, 100, 100}}, {c.release, {RawEvent::Up, 0}}});
        ASSERT_EQ(w.room(), 1);
        const std::vector<long> expected =
            c.tappedIn ? std::vector<long>{*c.tappedIn} : std::vector<long>{};
        EXPECT_EQ(w.first<Button>()->taps, expected);
    }
}

TEST_F(InputTest, ATapThatOpensARoomDoesNotTapItButTheNextTapDoes) {
    rt::RoomDef a = room("rmA"), b = room("rmB");
    a.placed.push_back(placed<Door>(100, 100));
    b.placed.push_back(placed<Button>(100, 100));
    World& w = make({a, b});
    w.start(0);
    runTo(w, 4,
          {{1, {RawEvent::Down, 0, 100, 100}},
           {2, {RawEvent::Up, 0}},
           {3, {RawEvent::Down, 0, 100, 100}},
           {4, {RawEvent::Up, 0}}});
    ASSERT_EQ(w.room(), 1) << "the door's tap lands in frame 2";
    EXPECT_EQ(w.first<Button>()->taps, std::vector<long>{4});
}

TEST_F(InputTest, APressAndReleaseBetweenTwoFramesArePressThenRelease) {
    World& w = make();
    w.start(0);
    auto& button = w.create<Button>(100, 100);
    rt::Input& in = w.input();
    // The whole quick tap arrives before frame 1, as a driver reports it:
    // down, a last position, up.
    in.queue({RawEvent::Down, 0, 90, 90});
    in.queue({RawEvent::Move, 0, 100, 100});
    in.queue({RawEvent::Up, 0});
    w.runFrame();
    EXPECT_TRUE(in.pointerPressed());
    EXPECT_TRUE(in.pointerHeld()) << "held for the frame of its press";
    EXPECT_FALSE(in.pointerReleased());
    EXPECT_EQ(in.x(0), 100);
    EXPECT_TRUE(button.taps.empty());
    w.runFrame();
    EXPECT_FALSE(in.pointerPressed());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_TRUE(in.pointerReleased());
    EXPECT_EQ(button.taps, std::vector<long>{2});
    w.runFrame();
    EXPECT_EQ(button.taps, std::vector<long>{2}) << "one release, one tap";
}

TEST_F(InputTest, EveryPointAndKeyChangesAtMostOnceAFrame) {
    World& w = make();
    w.start(0);
    rt::Input& in = w.input();
    // Before frame 1: two quick taps of the pointer, a quick touch of point 3
    // and a quick press of the key U.
    for (int i = 0; i < 2; ++i) {
        in.queue({RawEvent::Down, 0, 10.0 + i, 10});
        in.queue({RawEvent::Up, 0});
    }
    in.queue({RawEvent::Down, 3, 500, 400});
    in.queue({RawEvent::Up, 3});
    in.queue({RawEvent::KeyDown, static_cast<int>(rt::Key::U)});
    in.queue({RawEvent::KeyUp, static_cast<int>(rt::Key::U)});
    struct Seen {
        bool pressed, released, held, point3, keyPressed, keyReleased;
        double x;
    };
    const Seen expected[] = {
        {true, false, true, true, true, false, 10},
        {false, true, false, false, false, true, 10},
        {true, false, true, false, false, false, 11},
        {false, true, false, false, false, false, 11},
        {false, false, false, false, false, false, 11},
    };
    for (std::size_t f = 0; f < std::size(expected); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        w.runFrame();
        const Seen& e = expected[f];
        EXPECT_EQ(in.pointerPressed(), e.pressed);
        EXPECT_EQ(in.pointerReleased(), e.released);
        EXPECT_EQ(in.pointerHeld(), e.held);
        EXPECT_EQ(in.held(3), e.point3);
        EXPECT_EQ(in.keyPressed(rt::Key::U), e.keyPressed);
        EXPECT_EQ(in.keyReleased(rt::Key::U), e.keyReleased);
        EXPECT_EQ(in.x(0), e.x);
    }
}

TEST_F(InputTest, AReleaseIsReadWhereTheFingerLiftedNotWhereTheMouseWentNext) {
    World& w = make();
    w.start(0);
    auto& lifted = w.create<Button>(100, 100);
    auto& beyond = w.create<Button>(300, 100);
    w.input().queue({RawEvent::Down, 0, 100, 100});
    w.runFrame();
    // Between frames 1 and 2 the mouse button comes up over the first button
    // and the mouse goes on to the second.
    w.input().queue({RawEvent::Move, 0, 100, 100});
    w.input().queue({RawEvent::Up, 0});
    w.input().queue({RawEvent::Move, 0, 300, 100});
    w.runFrame();
    EXPECT_EQ(lifted.taps, std::vector<long>{2});
    EXPECT_TRUE(beyond.taps.empty());
    w.runFrame();
    EXPECT_EQ(w.input().x(0), 300) << "the move comes in the next frame";
}

} // namespace
