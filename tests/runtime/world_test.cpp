// The engine's frame, timers, removal, rooms, motion, collisions, paths,
// animation, tweens and drawing order, with small kinds of the tests' own.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/path.h"
#include "runtime/physics.h"
#include "runtime/sprite.h"
#include "runtime/world.h"
#include "support/game_fixture.h"

namespace {

using rt::World;

rt::RoomDef named(const char* name) {
    rt::RoomDef r;
    r.name = name;
    return r;
}

void ensureTestSprites() {
    if (!rt::sprites().find("sprTest32")) {
        rt::sprites().add(rt::SpriteDef{"sprTest32", 4, 32, 32});
        rt::sprites().add(rt::SpriteDef{"sprTestWall", 1, 100, 100, rt::SpriteDef::TopLeft});
        rt::sprites().add(rt::SpriteDef{"sprTestDot", 1, 8, 8});
    }
}

std::vector<std::string> journal;

struct Recorder : rt::Instance {
    std::string tag = "r";
    Recorder() { setSprite("sprTest32"); }
    void onCreate() override { journal.push_back(tag + ":create"); }
    void onBeginStep() override { journal.push_back(tag + ":begin"); }
    void onTimer(int i) override { journal.push_back(tag + ":timer" + std::to_string(i)); }
    void onStep() override { journal.push_back(tag + ":step"); }
    void onEndStep() override { journal.push_back(tag + ":end"); }
    void onRoomEnd() override { journal.push_back(tag + ":roomend"); }
};

// Asks for a room change in every step.
struct RoomAsker : rt::Instance {
    int to = 0;
    void onStep() override { world().goTo(to); }
};

struct Chime : rt::Instance {
    void onCreate() override { world().sound().play("chime"); }
};

struct Ticker : rt::Instance {
    std::vector<long> fired;
    int index = 0;
    void onTimer(int i) override {
        index = i;
        fired.push_back(world().frame());
    }
};

struct Wall : rt::Instance {
    Wall() {
        setSprite("sprTestWall");
        setSolid(true);
    }
};

struct Bouncer : rt::Instance {
    Bouncer() {
        setSprite("sprTest32");
        reactTo<Wall>();
    }
    void onCollision(rt::Instance&) override { world().bounceSolid(*this); }
};

struct Killer : rt::Instance {
    void onStep() override {
        for (Recorder* r : world().all<Recorder>()) r->destroy();
        seenAfter = world().count<Recorder>();
        existsAfter = world().exists<Recorder>();
    }
    int seenAfter = -1;
    bool existsAfter = true;
};

struct Animated : rt::Instance {
    int ends = 0;
    Animated() { setSprite("sprTest32"); }
    void onAnimationEnd() override { ++ends; }
};

struct Walker : rt::Instance {
    int ends = 0;
    void onPathEnd() override { ++ends; }
};

struct Tappable : rt::Instance {
    int taps = 0;
    Tappable() { setSprite("sprTest32"); }
    void onTap() override { ++taps; }
};

class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureTestSprites();
        journal.clear();
    }
    World& make(std::vector<rt::RoomDef> rooms) {
        if (rooms.empty()) rooms.push_back(named("rmA"));
        world_ =
            std::make_unique<World>(rt::WorldServices{mixer_, ini_, nullptr}, std::move(rooms));
        return *world_;
    }
    testing_support::TempDir dir_;
    rt::Mixer mixer_{30};
    rt::IniStorage ini_{dir_.path()};
    std::unique_ptr<World> world_;
};

template <class T>
rt::Placement placed(double x, double y, std::function<void(rt::Instance&)> setup = {}) {
    return {[](World& w, double px, double py) -> rt::Instance& { return w.place<T>(px, py); }, x,
            y, std::move(setup)};
}

TEST_F(WorldTest, RoomStartRunsCreationThenSetupPerInstanceThenRoomSetup) {
    rt::RoomDef a = named("rmA");
    a.placed.push_back(placed<Recorder>(0, 0, [](rt::Instance&) { journal.push_back("setup1"); }));
    a.placed.push_back(placed<Recorder>(0, 0, [](rt::Instance&) { journal.push_back("setup2"); }));
    a.setup = [](World&) { journal.push_back("roomsetup"); };
    World& w = make({a});
    w.start(0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"r:create", "setup1", "r:create", "setup2", "roomsetup"}));
}

TEST_F(WorldTest, FramePhasesRunInOrderAndRoomChangeWaitsForTheFrameEnd) {
    rt::RoomDef a = named("rmA"), b = named("rmB");
    a.placed.push_back(placed<Recorder>(0, 0, [](rt::Instance& in) { in.timer[3] = 1; }));
    World& w = make({a, b});
    w.start(0);
    journal.clear();
    w.runFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:begin", "r:timer3", "r:step", "r:end"}));

    journal.clear();
    w.step();
    w.goTo(1);
    EXPECT_EQ(w.room(), 0) << "a room change takes effect at the end of the frame";
    w.draw(*std::make_unique<rt::NullCanvas>());
    w.endFrame();
    EXPECT_EQ(w.room(), 1);
    EXPECT_EQ(journal.back(), "r:roomend");
    EXPECT_EQ(w.instanceCount(), 0);
}

TEST_F(WorldTest, OfTwoRoomChangesAskedInOneFrameTheLastWins) {
    const char* const names[] = {"rmA", "rmB", "rmC"};
    const struct {
        const char* what;
        int first, second; // rooms asked for by the first and the second instance
    } cases[] = {
        {"rmB, then rmC", 1, 2},
        {"rmC, then rmB", 2, 1},
        {"rmB, then a restart", 1, 0},
        {"a restart, then rmB", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<rt::RoomDef> rooms;
        for (const char* name : names) {
            rt::RoomDef r = named(name);
            r.setup = [name](World&) { journal.push_back(std::string("start ") + name); };
            rooms.push_back(std::move(r));
        }
        for (const int to : {c.first, c.second}) {
            rooms[0].placed.push_back(placed<RoomAsker>(
                0, 0, [to](rt::Instance& in) { static_cast<RoomAsker&>(in).to = to; }));
        }
        World& w = make(std::move(rooms));
        w.start(0);
        journal.clear();
        w.runFrame();
        EXPECT_EQ(w.room(), c.second);
        EXPECT_EQ(journal, std::vector<std::string>{std::string("start ") + names[c.second]})
            << "only the last room asked for starts, once";
    }
}

// The frame's end moves the sound clock on before it starts the next room,
// so a sound that the new room starts, in a creation event or in the room
// set-up, plays for its whole length: as many frames as it takes the clock
// to pass its last sample, and not one fewer.
TEST_F(WorldTest, ASoundStartedAsARoomBeginsIsHeardForItsWholeLength) {
    const struct {
        int speed;  // the new room's frames per second
        int length; // in samples; 1470 is one frame at 30 fps
        int frames; // the frames that hear it, from the new room's first on
    } cases[] = {{30, 1, 1}, {30, 3 * 1470, 3}, {30, 3 * 1470 + 1, 4}, {60, 3 * 1470, 6}};
    for (const auto& c : cases) {
        for (const bool bySetup : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.length << " samples at " << c.speed << " fps, "
                                              << (bySetup ? "room set-up" : "creation event"));
            rt::Mixer mixer(30);
            mixer.addSound("chime", c.length, {});
            rt::RoomDef a = named("rmA"), b = named("rmB");
            b.speed = c.speed;
            if (bySetup)
                b.setup = [](World& w) { w.sound().play("chime"); };
            else
                b.placed.push_back(placed<Chime>(0, 0));
            World w(rt::WorldServices{mixer, ini_, nullptr}, {a, b});
            w.start(0);
            w.runFrame();
            w.goTo(1);
            w.runFrame();
            ASSERT_EQ(w.room(), 1);
            int heard = 0;
            while (w.sound().isPlaying("chime") && heard <= c.frames) {
                w.runFrame();
                ++heard;
            }
            EXPECT_EQ(heard, c.frames);
        }
    }
}

TEST_F(WorldTest, RestartCreatesPlacedInstancesAfresh) {
    rt::RoomDef a = named("rmA");
    a.placed.push_back(placed<Recorder>(10, 20));
    World& w = make({a});
    w.start(0);
    w.first<Recorder>()->x = 500;
    w.restart();
    w.runFrame();
    ASSERT_EQ(w.count<Recorder>(), 1);
    EXPECT_EQ(w.first<Recorder>()->x, 10);
}

TEST_F(WorldTest, TimersFireOnceAfterTheirFrameCount) {
    struct Case {
        double set;
        std::vector<long> fires;
    };
    const Case cases[] = {
        {1, {1}}, {90, {90}}, {2.5, {3}}, {0, {}}, {-1, {}},
    };
    for (const Case& c : cases) {
        World& w = make({});
        w.start(0);
        Ticker& t = w.create<Ticker>(0, 0);
        t.timer[5] = c.set;
        for (int i = 0; i < 120; ++i) w.runFrame();
        EXPECT_EQ(t.fired, c.fires) << "timer set to " << c.set;
    }
}

TEST_F(WorldTest, RemovedInstancesStopCountingAtOnceAndAreFreedAtFrameEnd) {
    World& w = make({});
    w.start(0);
    w.create<Recorder>(0, 0);
    w.create<Recorder>(0, 0);
    Killer& k = w.create<Killer>(0, 0);
    journal.clear();
    w.runFrame();
    EXPECT_EQ(k.seenAfter, 0);
    EXPECT_FALSE(k.existsAfter);
    // Recorders ran their events before the killer's step, and none after it.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:end"), 0);
    EXPECT_EQ(w.instanceCount(), 1);
}

TEST_F(WorldTest, InstancesCreatedDuringAPhaseJoinFromTheNextPhase) {
    struct Spawner : rt::Instance {
        void onStep() override {
            if (!done) world().create<Recorder>(0, 0).tag = "new";
            done = true;
        }
        bool done = false;
    };
    World& w = make({});
    w.start(0);
    w.create<Spawner>(0, 0);
    journal.clear();
    w.runFrame();
    // The creation event runs at once; the new instance joins the frame from end-step on.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:create", "new:end"}));
}

TEST_F(WorldTest, SpeedAndDirectionStayConsistent) {
    World& w = make({});
    w.start(0);
    auto& in = w.create<Recorder>(0, 0);
    in.setMotion(90, 10);
    EXPECT_DOUBLE_EQ(in.hspeed(), 0);
    EXPECT_DOUBLE_EQ(in.vspeed(), -10) << "90 degrees points up the screen";
    in.setHspeed(-10);
    EXPECT_NEAR(in.direction(), 135, 1e-9);
    EXPECT_NEAR(in.speed(), std::sqrt(200.0), 1e-9);
    in.setSpeed(0);
    EXPECT_NEAR(in.direction(), 135, 1e-9) << "stopping keeps the direction";
    w.runFrame();
    EXPECT_EQ(in.x, 0);
}

TEST_F(WorldTest, PlainBounceReversesTheBlockedComponent) {
    struct Case {
        double wallX, wallY, h, v, wantH, wantV;
    };
    // A 32 px box at (200, 200); walls of 100 px to its right, below, or diagonally.
    const Case cases[] = {
        {220, 150, 8, 3, -8, 3},  // wall to the right: horizontal flips
        {150, 220, 3, 8, 3, -8},  // wall below: vertical flips
        {221, 221, 8, 8, -8, -8}, // only the corner: both flip
    };
    for (const Case& c : cases) {
        World& w = make({});
        w.start(0);
        w.create<Wall>(c.wallX, c.wallY);
        auto& b = w.create<Bouncer>(200, 200);
        b.setHspeed(c.h);
        b.setVspeed(c.v);
        w.runFrame();
        EXPECT_DOUBLE_EQ(b.hspeed(), c.wantH);
        EXPECT_DOUBLE_EQ(b.vspeed(), c.wantV);
        EXPECT_EQ(b.x, 200) << "back where it stood before the frame's motion";
    }
}

TEST_F(WorldTest, PreyNeverLeavesAWalledRoom) {
    World& w = make({});
    w.start(0);
    // Walls as thick as the fastest prey moves in a frame, just outside the canvas.
    for (double x = -100; x < 1124; x += 100) {
        w.create<Wall>(x, -100);
        w.create<Wall>(x, 768);
    }
    for (double y = 0; y < 768; y += 100) {
        w.create<Wall>(-100, y);
        w.create<Wall>(1024, y);
    }
    rt::Random rnd(99);
    std::vector<Bouncer*> prey;
    for (int i = 0; i < 200; ++i) {
        auto& b = w.create<Bouncer>(rnd.real(40, 984), rnd.real(40, 728));
        b.setMotion(rnd.real(0, 360), rnd.real(1, 60));
        prey.push_back(&b);
    }
    for (int f = 0; f < 20000; ++f) {
        w.runFrame();
        if (f % 97 == 0)
            for (Bouncer* b : prey) b->setMotion(rnd.real(0, 360), rnd.real(1, 60));
        for (Bouncer* b : prey) {
            ASSERT_GE(b->x, 0);
            ASSERT_LE(b->x, 1024);
            ASSERT_GE(b->y, 0);
            ASSERT_LE(b->y, 768);
        }
    }
}

TEST_F(WorldTest, PathsFollowAtTheirSpeedAndActAtTheEnd) {
    rt::Path line("pTestLine", {{100, 100}, {200, 100}}, false);
    struct Case {
        rt::PathEnd end;
        bool absolute;
        int frames;
        double wantX, wantY;
        int wantEnds;
    };
    const Case cases[] = {
        {rt::PathEnd::Stop, true, 30, 200, 100, 1},
        {rt::PathEnd::Restart, true, 15, 150, 100, 1},  // 150 px: ended once, 50 px in again
        {rt::PathEnd::Continue, true, 15, 250, 100, 1}, // carries on shifted
        {rt::PathEnd::Reverse, true, 15, 150, 100, 1},  // comes back
        {rt::PathEnd::Stop, false, 5, 550, 500, 0},     // relative to where it stood
    };
    for (const Case& c : cases) {
        World& w = make({});
        w.start(0);
        auto& walker = w.create<Walker>(500, 500);
        walker.startPath(line, 10, c.end, c.absolute);
        for (int i = 0; i < c.frames; ++i) w.runFrame();
        EXPECT_NEAR(walker.x, c.wantX, 1e-6) << int(c.end);
        EXPECT_NEAR(walker.y, c.wantY, 1e-6);
        EXPECT_EQ(walker.ends, c.wantEnds);
    }
}

TEST_F(WorldTest, StoppedPathKeepsPositionOneAndDirectionFollowsMotion) {
    rt::Path up("pTestUp", {{0, 100}, {0, 0}}, false);
    World& w = make({});
    w.start(0);
    auto& walker = w.create<Walker>(0, 0);
    walker.startPath(up, 40, rt::PathEnd::Stop, true);
    w.runFrame();
    EXPECT_NEAR(walker.direction(), 90, 1e-9);
    w.runFrame();
    w.runFrame();
    EXPECT_EQ(walker.pathPosition, 1);
    EXPECT_EQ(walker.path(), nullptr);
    EXPECT_EQ(walker.ends, 1);
}

TEST_F(WorldTest, SmoothClosedPathsReturnToTheirStart) {
    rt::Path loop("pTestLoop", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, true);
    EXPECT_NEAR(loop.at(0).x, loop.at(1).x, 1e-9);
    EXPECT_NEAR(loop.at(0).y, loop.at(1).y, 1e-9);
    EXPECT_GT(loop.length(), 300);
    // Passes through its control points.
    bool near100 = false;
    for (double t = 0; t <= 1; t += 0.001)
        if (std::hypot(loop.at(t).x - 100, loop.at(t).y - 100) < 1) near100 = true;
    EXPECT_TRUE(near100);
}

TEST_F(WorldTest, AnimationWrapsAndRaisesItsEndEvent) {
    World& w = make({});
    w.start(0);
    auto& a = w.create<Animated>(0, 0);
    a.imageSpeed = 0.5; // four frames: one loop every eight frames
    for (int i = 0; i < 16; ++i) w.runFrame();
    EXPECT_EQ(a.ends, 2);
    EXPECT_EQ(a.frame(), 0);
}

TEST_F(WorldTest, TapsReachInstancesUnderTheReleasedPointer) {
    World& w = make({});
    w.start(0);
    auto& hit = w.create<Tappable>(100, 100);
    auto& miss = w.create<Tappable>(300, 100);
    w.input().queue({rt::RawEvent::Down, 0, 300, 100});
    w.runFrame();
    w.input().queue({rt::RawEvent::Move, 0, 110, 95});
    w.input().queue({rt::RawEvent::Up, 0});
    w.runFrame();
    EXPECT_EQ(hit.taps, 1) << "where the press began does not matter";
    EXPECT_EQ(miss.taps, 0);
    w.runFrame();
    EXPECT_EQ(hit.taps, 1) << "a release counts in one frame only";
}

TEST_F(WorldTest, ClearedPointerIsNeitherHeldNorReleasedUntilPressedAnew) {
    World& w = make({});
    w.start(0);
    auto& t = w.create<Tappable>(100, 100);
    w.input().queue({rt::RawEvent::Down, 0, 100, 100});
    w.runFrame();
    w.input().clearPointer();
    EXPECT_FALSE(w.input().pointerHeld());
    w.input().queue({rt::RawEvent::Up, 0});
    w.runFrame();
    EXPECT_EQ(t.taps, 0);
    w.input().queue({rt::RawEvent::Down, 0, 100, 100});
    w.runFrame();
    EXPECT_TRUE(w.input().pointerHeld());
    w.input().queue({rt::RawEvent::Up, 0});
    w.runFrame();
    EXPECT_EQ(t.taps, 1);
}

TEST_F(WorldTest, VirtualKeysActAsKeys) {
    World& w = make({});
    w.start(0);
    w.input().addVirtualKey(rt::Key::P, {864, 608, 1024, 768});
    w.input().queue({rt::RawEvent::Down, 2, 1000, 700});
    w.runFrame();
    EXPECT_TRUE(w.input().keyPressed(rt::Key::P));
    EXPECT_TRUE(w.input().keyHeld(rt::Key::P));
    w.runFrame();
    EXPECT_FALSE(w.input().keyPressed(rt::Key::P));
    w.input().queue({rt::RawEvent::Up, 2});
    w.input().queue({rt::RawEvent::KeyDown, 0});
    w.runFrame();
    EXPECT_TRUE(w.input().keyReleased(rt::Key::P));
    EXPECT_TRUE(w.input().keyPressed(rt::Key::U)) << "the physical key U";
}

TEST_F(WorldTest, TweensEaseToTheirEndAndANewOneReplacesTheOld) {
    World& w = make({});
    w.start(0);
    auto& in = w.create<Recorder>(0, 0);
    w.tween(in, rt::TweenProperty::Scale, 1, 1.1, 10);
    EXPECT_DOUBLE_EQ(in.xscale, 1);
    for (int i = 0; i < 5; ++i) w.runFrame();
    EXPECT_GT(in.xscale, 1);
    EXPECT_LT(in.xscale, 1.1);
    w.tween(in, rt::TweenProperty::Scale, 1.1, 1, 15);
    EXPECT_EQ(w.tweenCount(), 1);
    for (int i = 0; i < 15; ++i) w.runFrame();
    EXPECT_DOUBLE_EQ(in.xscale, 1);
    EXPECT_DOUBLE_EQ(in.yscale, 1);
    EXPECT_EQ(w.tweenCount(), 0);
    for (rt::Ease e : {rt::Ease::Linear, rt::Ease::Shared, rt::Ease::Banner}) {
        EXPECT_NEAR(rt::ease(e, 0), 0, 1e-12);
        EXPECT_NEAR(rt::ease(e, 1), 1, 1e-12);
    }
}

TEST_F(WorldTest, DrawingGoesByDepthThenCreationOrder) {
    struct Drawn : rt::Instance {
        void onDraw() override { journal.push_back(std::to_string(depth)); }
    };
    World& w = make({});
    w.start(0);
    w.create<Drawn>(0, 0).depth = 0;
    w.create<Drawn>(0, 0).depth = 10;
    w.create<Drawn>(0, 0).depth = -5;
    w.create<Drawn>(0, 0).depth = 10;
    journal.clear();
    w.runFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"10", "10", "0", "-5"}));
}

// A canvas that draws notes each picture; one that draws nothing runs only
// the kinds with draw events of their own. Every kind with a picture is
// drawn on the first, whatever events it has: a kind with only a timer, as
// the select screen's cat or the goal banner, is drawn like any other.
TEST_F(WorldTest, EveryPictureIsDrawnOnACanvasThatDraws) {
    struct Still : rt::Instance {
        Still() { setSprite("sprTest32"); } // no events at all
    };
    struct Timed : rt::Instance {
        Timed() { setSprite("sprTestWall"); }
        void onTimer(int) override {}
    };
    struct Own : rt::Instance {
        void onDraw() override { journal.push_back("own"); }
    };
    struct Noting final : rt::Canvas {
        void begin(rt::Color) override {}
        void sprite(const rt::SpriteDraw& d) override { journal.push_back(d.sprite->name); }
        void text(const rt::TextDraw&) override {}
        void rect(const rt::Rect&, rt::Color, double, bool) override {}
        void end() override {}
    };
    World& w = make({});
    w.start(0);
    w.create<Still>(10, 10);
    w.create<Timed>(20, 20).timer[0] = 5;
    w.create<Own>(0, 0);
    Noting canvas;
    journal.clear();
    w.runFrame(canvas);
    EXPECT_EQ(journal, (std::vector<std::string>{"sprTest32", "sprTestWall", "own"}));
    journal.clear();
    w.runFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"own"}));
}

TEST_F(WorldTest, RandomIsRepeatableAcrossReseeds) {
    rt::Random a(5), b(5), c(6);
    std::vector<double> va, vb, vc;
    for (int i = 0; i < 3; ++i) {
        va.push_back(a.real(0, 1));
        vb.push_back(b.real(0, 1));
        vc.push_back(c.real(0, 1));
        a.reseed();
        b.reseed();
        c.reseed();
    }
    EXPECT_EQ(va, vb);
    EXPECT_NE(va, vc);
    int seen[3] = {};
    for (int i = 0; i < 3000; ++i) ++seen[a.choose({0, 1, 2})];
    for (int n : seen) EXPECT_GT(n, 800);
}

} // namespace

namespace {

struct Writer : rt::Instance {
    std::string text = "Score:0";
    void onDraw() override { world().drawText(0, text, 10, 20, rt::kWhite); }
};

struct Leaver : rt::Instance {
    int outside = 0;
    Leaver() { setSprite("sprTest32"); }
    void onOutsideRoom() override { ++outside; }
};

struct Ball : rt::Instance {
    int touches = 0;
    void onCollision(rt::Instance&) override { ++touches; }
};

TEST(WorldTrace, TextsAreTracedOnlyWhenTheDrawnSetChanges) {
    ensureTestSprites();
    testing_support::TempDir dir;
    rt::Mixer mixer(30);
    rt::IniStorage ini(dir.path());
    std::FILE* f = std::tmpfile();
    rt::Trace trace(f, true);
    World w({mixer, ini, &trace}, {named("rmA")});
    w.start(0);
    auto& writer = w.create<Writer>(0, 0);
    w.runFrame();
    w.runFrame();
    writer.text = "Score:10";
    w.runFrame();
    w.runFrame();
    std::fflush(f);
    std::rewind(f);
    std::vector<std::string> texts;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        const auto e = nlohmann::json::parse(buf);
        if (e["event"] == "text")
            texts.push_back(e["text"].get<std::string>() + "@" +
                            std::to_string(e["frame"].get<int>()));
        if (e["event"] == "create") {
            EXPECT_EQ(e["kind"], "Writer");
            EXPECT_FALSE(e.contains("box")) << "no sprite, no box";
        }
    }
    std::fclose(f);
    EXPECT_EQ(texts, (std::vector<std::string>{"Score:0@1", "Score:10@3"}));
}

TEST_F(WorldTest, LeavingTheRoomIsReportedOncePerExit) {
    World& w = make({});
    w.start(0);
    auto& l = w.create<Leaver>(1000, 100);
    l.setHspeed(20);
    for (int i = 0; i < 10; ++i) w.runFrame();
    EXPECT_EQ(l.outside, 1);
    l.setHspeed(-40);
    for (int i = 0; i < 10; ++i) w.runFrame();
    l.setHspeed(40);
    for (int i = 0; i < 10; ++i) w.runFrame();
    EXPECT_EQ(l.outside, 2);
}

TEST_F(WorldTest, ViewOffsetMovesTouchesIntoRoomCoordinates) {
    World& w = make({});
    w.start(0);
    auto& t = w.create<Tappable>(1100, 100);
    w.viewX = 500;
    w.input().queue({rt::RawEvent::Down, 0, 600, 100});
    w.runFrame();
    EXPECT_EQ(w.input().x(0), 1100);
    w.input().queue({rt::RawEvent::Up, 0});
    w.runFrame();
    EXPECT_EQ(t.taps, 1);
}

TEST_F(WorldTest, PhysicsRoomsRaiseTouchEventsEveryFrameWhileTouching) {
    rt::RoomDef r = named("rmPhysics");
    r.physics = true;
    World& w = make({r});
    w.start(0);
    ASSERT_NE(w.physics(), nullptr);
    auto& a = w.create<Ball>(100, 100);
    auto& b = w.create<Ball>(130, 100);
    rt::BodyDesc d;
    d.shape = rt::Shape::Circle;
    d.radius = 16;
    d.x = 100;
    d.y = 100;
    a.body = w.physics()->create(d, a.kind(), &a);
    d.x = 131;
    b.body = w.physics()->create(d, b.kind(), &b);
    w.physics()->allowContact(a.kind(), b.kind());
    for (int i = 0; i < 5; ++i) w.runFrame();
    EXPECT_EQ(a.touches, 5);
    EXPECT_EQ(b.touches, 5);
    EXPECT_NEAR(a.x, w.physics()->position(a.body).x, 1e-9) << "instances follow their bodies";
    b.destroy();
    w.runFrame();
    EXPECT_EQ(w.physics()->bodyCount(), 1) << "a removed instance takes its body along";
}

} // namespace

namespace {

struct Chain : rt::Instance {
    std::vector<std::pair<int, long>> fired;
    void onTimer(int i) override {
        fired.emplace_back(i, world().frame());
        if (i == 0) timer[1] = 15; // armed by an earlier timer of the same frame
    }
};

TEST_F(WorldTest, ATimerArmedByAnEarlierTimerCountsFromTheNextFrame) {
    World& w = make({});
    w.start(0);
    auto& c = w.create<Chain>(0, 0);
    c.timer[0] = 10;
    for (int i = 0; i < 40; ++i) w.runFrame();
    EXPECT_EQ(c.fired, (std::vector<std::pair<int, long>>{{0, 10}, {1, 25}}));
}

TEST_F(WorldTest, FractionalAnimationSpeedsEndOnTheFrameTheirNumbersSay) {
    World& w = make({});
    w.start(0);
    auto& a = w.create<Animated>(0, 0); // four pictures
    a.imageSpeed = 0.2;
    for (int i = 0; i < 5; ++i) w.runFrame();
    EXPECT_EQ(a.frame(), 1) << "five steps of 0.2 show the second picture";
    for (int i = 0; i < 15; ++i) w.runFrame();
    EXPECT_EQ(a.ends, 1) << "twenty steps of 0.2 end four pictures";
}

} // namespace

namespace {

// Starts another instance moving when its path ends, or makes it react to
// walls when it meets one.
struct Starter : rt::Instance {
    rt::Instance* other = nullptr;
    int meets = 0;
    Starter() { setSprite("sprTest32"); }
    void onPathEnd() override { other->setHspeed(5); }
    void onCollision(rt::Instance&) override;
};
struct Toucher : rt::Instance {
    int touches = 0;
    Toucher() { setSprite("sprTest32"); }
    void onCollision(rt::Instance&) override { ++touches; }
    void startReacting() {
        if (reacts().empty()) reactTo<Wall>();
    }
};
void Starter::onCollision(rt::Instance&) {
    ++meets;
    static_cast<Toucher*>(other)->startReacting();
}

} // namespace

// The motion and collision passes visit only instances that move or react,
// yet one that starts in the middle of its pass is treated as a pass over
// every instance treats it: visited at once when it comes later in creation
// order than the instance whose event started it, from the next frame when
// it comes earlier.
TEST_F(WorldTest, InstancesStartingToMoveOrReactDuringTheirPassKeepCreationOrder) {
    rt::Path hop("pTestHop", {{0, 0}, {10, 0}}, false);
    struct Case {
        bool collide;    // started by a collision event, else by a path end
        bool otherFirst; // the started instance is the older one
        double wantX;    // a mover's x after the frame
        int wantTouches; // a toucher's collision events in the frame
    };
    const Case cases[] = {
        {false, false, 305, 0}, // later: moves in the same pass
        {false, true, 300, 0},  // earlier: from the next frame
        {true, false, 0, 1},    // later: meets the wall in the same pass
        {true, true, 0, 0},     // earlier: from the next frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.collide ? "collide" : "move") + (c.otherFirst ? ", older" : ""));
        World& w = make({});
        w.start(0);
        rt::Instance* other = nullptr;
        auto makeOther = [&] {
            if (c.collide)
                other = &w.create<Toucher>(600, 600);
            else
                other = &w.create<Recorder>(300, 300);
        };
        if (c.otherFirst) makeOther();
        auto& starter = w.create<Starter>(50, 50);
        if (!c.otherFirst) makeOther();
        starter.other = other;
        if (c.collide) {
            w.create<Wall>(0, 0);     // under the starter
            w.create<Wall>(590, 590); // under the toucher
            starter.reactTo<Wall>();
        } else {
            starter.startPath(hop, 10, rt::PathEnd::Stop, true);
        }
        w.runFrame();
        if (c.collide) {
            EXPECT_EQ(starter.meets, 1) << "visited once whatever joined before it";
            EXPECT_EQ(static_cast<Toucher*>(other)->touches, c.wantTouches);
            w.runFrame();
            EXPECT_EQ(static_cast<Toucher*>(other)->touches, c.wantTouches + 1);
        } else {
            EXPECT_DOUBLE_EQ(other->x, c.wantX);
            w.runFrame();
            EXPECT_DOUBLE_EQ(other->x, c.wantX + 5);
        }
    }
}

namespace {

// A picture without an animation-end event: on one picture, at its first
// index and stepped by 1, it stays as it is.
struct Still : rt::Instance {
    Still() { setSprite("sprTestDot"); }
};

// Four pictures, starting on the last, so that it wraps in the first frame
// and sets the other going.
struct Waker : rt::Instance {
    rt::Instance* other = nullptr;
    Waker() {
        setSprite("sprTest32");
        imageIndex = 3;
    }
    void onAnimationEnd() override { other->imageSpeed = 1; }
};

// Moves itself by `hop` in its begin-step event and notes its previous place
// in its step event.
struct Hopper : rt::Instance {
    double hop = 0;
    double seenPrevious = -1;
    Hopper() {
        setSprite("sprTest32");
        reactTo<Wall>();
    }
    void onBeginStep() override { x += hop; }
    void onStep() override { seenPrevious = xprevious(); }
};

// Makes a Hopper moving right at 8 in its step event, once.
struct HopperMaker : rt::Instance {
    Hopper* made = nullptr;
    void onStep() override {
        if (!made) {
            made = &world().create<Hopper>(200, 200);
            made->setHspeed(8);
        }
    }
};

} // namespace

// The animation pass visits only the pictures that change; one that stood
// still animates again from the frame its look changes, whatever changed it,
// and also after it has been still for a while.
TEST_F(WorldTest, AStillPictureAnimatesAgainOnceItsLookChanges) {
    struct Case {
        const char* what;
        std::function<void(rt::Instance&)> start, change;
    };
    auto fourPictures = [](rt::Instance& in) { in.setSprite("sprTest32"); };
    auto stopped = [](rt::Instance& in) {
        in.setSprite("sprTest32");
        in.imageSpeed = 0;
    };
    const Case cases[] = {
        {"one picture, then four", [](rt::Instance&) {}, fourPictures},
        {"no sprite, then four pictures", [](rt::Instance& in) { in.sprite = nullptr; },
         fourPictures},
        {"speed 0, then 1", stopped, [](rt::Instance& in) { in.imageSpeed = 1; }},
        {"speed 0, then raised by 1", stopped, [](rt::Instance& in) { in.imageSpeed += 1; }},
        {"stopped after two frames, then going again",
         [](rt::Instance& in) { in.setSprite("sprTest32"); },
         [](rt::Instance& in) {
             in.imageSpeed = 0;
             in.world().runFrame();
             in.world().runFrame();
             in.imageIndex = 0;
             in.imageSpeed = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World& w = make({});
        w.start(0);
        auto& s = w.create<Still>(0, 0);
        c.start(s);
        w.runFrame();
        w.runFrame();
        c.change(s);
        for (int i = 0; i < 3; ++i) w.runFrame();
        EXPECT_EQ(s.frame(), 3) << "three frames at 1 from the first picture";
        w.runFrame();
        EXPECT_EQ(s.frame(), 0) << "and round to the first";
    }
}

// A picture set going by another's animation-end event is stepped in that
// same pass when it comes later in creation order, from the next frame when
// it comes earlier, as a pass over every instance does.
TEST_F(WorldTest, APictureSetGoingDuringTheAnimationPassKeepsCreationOrder) {
    for (const bool otherFirst : {false, true}) {
        SCOPED_TRACE(otherFirst ? "older" : "younger");
        World& w = make({});
        w.start(0);
        Still* other = nullptr;
        auto makeOther = [&] {
            other = &w.create<Still>(0, 0);
            other->setSprite("sprTest32");
            other->imageSpeed = 0;
        };
        if (otherFirst) makeOther();
        auto& waker = w.create<Waker>(0, 0);
        if (!otherFirst) makeOther();
        waker.other = other;
        w.runFrame();
        EXPECT_EQ(other->frame(), otherFirst ? 0 : 1);
        w.runFrame();
        EXPECT_EQ(other->frame(), otherFirst ? 1 : 2);
    }
}

// A solid sends an instance back to where it stood when the frame began:
// before its own events and its motion moved it, after whatever moved it
// between frames, or where it was made during the frame. Its previous place
// reads the same in its events.
TEST_F(WorldTest, ASolidSendsAnInstanceBackToWhereTheFrameBeganForIt) {
    struct Case {
        const char* what;
        double madeX;     // where it is made, and stands in the first frame
        double hop;       // moved in its begin-step event of the second frame
        bool madeInFrame; // made by another's step event instead
    };
    // A 32 px box moving right at 8 from x 200 meets the wall from x 220 on;
    // between the frames it stands at 200.
    const Case cases[] = {
        {"moved by its motion", 200, 0, false},
        {"moved in its event, then by its motion", 200, 5, false},
        {"moved between frames from further away", 60, 0, false},
        {"made during the frame", 200, 0, true},
    };
    const double placedX = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World& w = make({});
        w.start(0);
        w.create<Wall>(220, 150);
        Hopper* h = nullptr;
        if (c.madeInFrame) {
            auto& maker = w.create<HopperMaker>(0, 0);
            w.runFrame();
            h = maker.made;
            ASSERT_NE(h, nullptr);
        } else {
            h = &w.create<Hopper>(c.madeX, 200);
            w.runFrame();
            h->x = placedX;
            h->hop = c.hop;
            h->setHspeed(8);
            w.runFrame();
            EXPECT_EQ(h->seenPrevious, placedX);
        }
        EXPECT_EQ(h->x, placedX) << "back where the frame began for it";
        EXPECT_EQ(h->xprevious(), placedX);
    }
}

// The previous place of one that moves freely follows it frame by frame.
TEST_F(WorldTest, ThePreviousPlaceIsWhereTheFrameBegan) {
    World& w = make({});
    w.start(0);
    auto& h = w.create<Hopper>(100, 300);
    EXPECT_EQ(h.xprevious(), 100) << "where it was made";
    h.setHspeed(8);
    h.setVspeed(-2);
    w.runFrame();
    EXPECT_EQ(h.seenPrevious, 100);
    EXPECT_EQ(h.x, 108);
    EXPECT_EQ(h.xprevious(), 100);
    EXPECT_EQ(h.yprevious(), 300);
    w.runFrame();
    EXPECT_EQ(h.seenPrevious, 108);
    h.setHspeed(0);
    h.setVspeed(0);
    w.runFrame();
    EXPECT_EQ(h.xprevious(), 116) << "standing still, it stands where the frame began";
    EXPECT_EQ(h.yprevious(), 296);
}

// The walls of a kind too few for a grid are met where they stand now,
// whatever changed them between frames.
TEST_F(WorldTest, WallsTooFewForAGridAreMetWhereTheyStandNow) {
    struct Case {
        const char* what;
        double wallX;                              // the wall at first; the toucher is at 200
        std::function<void(World&, Wall&)> change; // between frames
        int wantTouches;                           // in the frame after
    };
    // A 32 px toucher at (200, 200): its box is 184 to 216 across.
    const Case cases[] = {
        {"moved into it", 300, [](World&, Wall& wall) { wall.x = 210; }, 1},
        {"moved away", 210, [](World&, Wall& wall) { wall.x = 300; }, 0},
        {"destroyed", 210, [](World&, Wall& wall) { wall.destroy(); }, 0},
        {"another made on it", 300, [](World& w, Wall&) { w.create<Wall>(190, 190); }, 1},
        {"its picture taken away", 210, [](World&, Wall& wall) { wall.sprite = nullptr; }, 0},
        {"turned round to reach it", 300, [](World&, Wall& wall) { wall.xscale = -1; }, 1},
        {"no longer solid", 210, [](World&, Wall& wall) { wall.setSolid(false); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World& w = make({});
        w.start(0);
        auto& wall = w.create<Wall>(c.wallX, 150);
        w.create<Wall>(600, 600); // a second wall, away from both
        auto& t = w.create<Toucher>(200, 200);
        t.startReacting();
        w.runFrame();
        const int before = t.touches;
        EXPECT_EQ(before, c.wallX == 210 ? 1 : 0);
        c.change(w, wall);
        w.runFrame();
        EXPECT_EQ(t.touches - before, c.wantTouches);
    }
}
