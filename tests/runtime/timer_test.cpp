// A timer set to N in frame F fires in frame F + N, whatever phase of the
// frame set it and whoever did: the instance itself, an instance earlier or
// later in creation order, or a new instance in its creation event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ini_store.h"
#include "runtime/mixer.h"
#include "runtime/path.h"
#include "runtime/sprite.h"
#include "runtime/world.h"
#include "support/game_fixture.h"

namespace {

using rt::World;

constexpr int kArmed = 2; // the timer every case sets

enum class Phase {
    RoomStart,
    RoomSetup,
    BeginStep,
    Timer,
    Tap,
    Step,
    Collision,
    EndStep,
    AnimationEnd,
    PathEnd,
    Draw,
};

enum class Whose { Own, Earlier, Later, Created };

struct Setting {
    Phase phase = Phase::Step;
    Whose whose = Whose::Own;
    long frame = 0;     // the frame the arming phase runs in
    double frames = 1;  // what the timer is set to
    bool armed = false; // done once
};
Setting setting;

// Records when its timer fires.
struct Target : rt::Instance {
    std::vector<long> fired;
    Target() { setSprite("sprTestTimer32"); }
    void onTimer(int i) override {
        if (i == kArmed) fired.push_back(world().frame());
    }
};

struct Earlier : Target {};
struct Later : Target {};
struct Created : Target {
    void onCreate() override { timer[kArmed] = setting.frames; }
};
struct Touched : rt::Instance {
    Touched() { setSprite("sprTestTimer32"); }
};

struct Armer : Target {
    Armer() { reactTo<Touched>(); }
    void arm(Phase phase) {
        if (setting.phase != phase || setting.armed || world().frame() != setting.frame) return;
        setting.armed = true;
        switch (setting.whose) {
        case Whose::Own:
            timer[kArmed] = setting.frames;
            break;
        case Whose::Earlier:
            world().first<Earlier>()->timer[kArmed] = setting.frames;
            break;
        case Whose::Later:
            world().first<Later>()->timer[kArmed] = setting.frames;
            break;
        case Whose::Created:
            world().create<Created>(0, 0);
            break;
        }
    }
    void onCreate() override {
        // Four pictures at speed 1: the animation ends in every fourth frame.
        imageSpeed = 1;
        if (setting.phase == Phase::Timer) timer[0] = setting.frame;
        if (setting.phase == Phase::PathEnd) startPath("pTimer100", 10, rt::PathEnd::Stop, true);
        arm(Phase::RoomStart);
    }
    void onBeginStep() override { arm(Phase::BeginStep); }
    void onTimer(int i) override {
        Target::onTimer(i);
        if (i == 0) arm(Phase::Timer);
    }
    void onTap() override { arm(Phase::Tap); }
    void onStep() override { arm(Phase::Step); }
    void onCollision(rt::Instance&) override { arm(Phase::Collision); }
    void onEndStep() override { arm(Phase::EndStep); }
    void onAnimationEnd() override { arm(Phase::AnimationEnd); }
    void onPathEnd() override { arm(Phase::PathEnd); }
    void onDraw() override { arm(Phase::Draw); }
};

// Leaves for the timed room in frame `leaveIn`; 0 starts there.
struct Leaver : rt::Instance {
    long leaveIn = 0;
    void onStep() override {
        if (world().frame() == leaveIn) world().goTo(1);
    }
};

template <class T> rt::Placement placed(double x, double y) {
    return {[](World& w, double px, double py) -> rt::Instance& { return w.place<T>(px, py); },
            x,
            y,
            {}};
}

const char* phaseName(Phase p) {
    static const char* names[] = {"room start",    "room set-up", "start of frame", "timer",
                                  "tap",           "every frame", "collision",      "end of frame",
                                  "animation end", "path end",    "drawing"};
    return names[static_cast<int>(p)];
}

const char* whoseName(Whose w) {
    static const char* names[] = {"its own", "an earlier one's", "a later one's",
                                  "a new one's in its creation"};
    return names[static_cast<int>(w)];
}

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!rt::sprites().find("sprTestTimer32"))
            rt::sprites().add(rt::SpriteDef{"sprTestTimer32", 4, 32, 32});
        if (!hasPath("pTimer100"))
            rt::paths().add(rt::Path("pTimer100", {{0, 0}, {100, 0}}, false));
    }
    static bool hasPath(const char* name) {
        for (const rt::Path& p : rt::paths().all())
            if (p.name() == name) return true;
        return false;
    }
    testing_support::TempDir dir_;
    rt::Mixer mixer_{30};
    rt::IniStorage ini_{dir_.path()};
};

TEST_F(TimerTest, ATimerSetInFrameFFiresInFramePlusN) {
    // Each phase runs in a frame of its own choosing: the path of 100 px at 10
    // px a frame ends in frame 10, the animation in frames 4, 8, 12 ...
    struct PhaseCase {
        Phase phase;
        long frame;
    };
    const PhaseCase phases[] = {
        {Phase::RoomStart, 6},    {Phase::RoomSetup, 6}, {Phase::BeginStep, 7}, {Phase::Timer, 7},
        {Phase::Tap, 7},          {Phase::Step, 7},      {Phase::Collision, 7}, {Phase::EndStep, 7},
        {Phase::AnimationEnd, 8}, {Phase::PathEnd, 10},  {Phase::Draw, 7},
    };
    const Whose owners[] = {Whose::Own, Whose::Earlier, Whose::Later, Whose::Created};
    const double lengths[] = {1, 3, 2.5};

    for (const PhaseCase& pc : phases) {
        for (const Whose whose : owners) {
            // In its creation, a placed instance sees only those placed before it.
            if (pc.phase == Phase::RoomStart && whose == Whose::Later) continue;
            for (const double n : lengths) {
                SCOPED_TRACE(std::string(phaseName(pc.phase)) + ", " + whoseName(whose) +
                             ", set to " + std::to_string(n));
                setting = Setting{pc.phase, whose, pc.frame, n};

                rt::RoomDef before, timed;
                before.name = "rmBefore";
                timed.name = "rmTimed";
                before.placed.push_back(placed<Leaver>(0, 0));
                timed.placed = {placed<Earlier>(0, 0), placed<Armer>(100, 100),
                                placed<Later>(0, 0)};
                if (pc.phase == Phase::Collision) timed.placed.push_back(placed<Touched>(100, 100));
                if (pc.phase == Phase::RoomSetup)
                    timed.setup = [](World& w) { w.first<Armer>()->arm(Phase::RoomSetup); };
                // The room-start cases start the timed room in frame 6; the
                // others begin there at frame 0, so that frame numbers are
                // frames of the room.
                const bool viaChange = pc.phase == Phase::RoomStart || pc.phase == Phase::RoomSetup;
                World w(rt::WorldServices{mixer_, ini_, nullptr}, {before, timed});
                if (viaChange) {
                    w.start(0);
                    w.first<Leaver>()->leaveIn = pc.frame;
                } else {
                    w.start(1);
                }
                for (long f = 1; f <= 30; ++f) {
                    if (pc.phase == Phase::Tap && f == pc.frame - 1)
                        w.input().queue({rt::RawEvent::Down, 0, 100, 100});
                    if (pc.phase == Phase::Tap && f == pc.frame)
                        w.input().queue({rt::RawEvent::Up, 0});
                    w.runFrame();
                }
                ASSERT_TRUE(setting.armed) << "the phase never ran in frame " << pc.frame;
                const Target* target = nullptr;
                switch (whose) {
                case Whose::Own:
                    target = w.first<Armer>();
                    break;
                case Whose::Earlier:
                    target = w.first<Earlier>();
                    break;
                case Whose::Later:
                    target = w.first<Later>();
                    break;
                case Whose::Created:
                    target = w.first<Created>();
                    break;
                }
                ASSERT_NE(target, nullptr);
                const long want = pc.frame + static_cast<long>(std::ceil(n));
                EXPECT_EQ(target->fired, std::vector<long>{want});
            }
        }
    }
}

// A timer set again, or stopped, by another timer's event of the same frame
// does what that event said, even when it was due in that frame too.
TEST_F(TimerTest, AnEventThatSetsADueTimerHasTheLastWord) {
    struct Pair : rt::Instance {
        double setTo = 0;
        std::vector<std::pair<int, long>> fired;
        void onTimer(int i) override {
            fired.emplace_back(i, world().frame());
            if (i == 0) timer[1] = setTo;
        }
    };
    struct Case {
        double setTo;
        std::vector<std::pair<int, long>> want;
    };
    const Case cases[] = {
        {-1, {{0, 5}}},        // stopped
        {4, {{0, 5}, {1, 9}}}, // set again: counts from the next frame
    };
    for (const Case& c : cases) {
        rt::RoomDef r;
        r.name = "rmPair";
        World w(rt::WorldServices{mixer_, ini_, nullptr}, {r});
        w.start(0);
        Pair& p = w.create<Pair>(0, 0);
        p.setTo = c.setTo;
        p.timer[0] = 5;
        p.timer[1] = 5;
        for (int f = 0; f < 20; ++f) w.runFrame();
        EXPECT_EQ(p.fired, c.want) << "set to " << c.setTo;
    }
}

// Setting one timer of an instance leaves its other timers alone: one due
// in that very frame, or counting down through it, fires on time.
TEST_F(TimerTest, SettingOneTimerLeavesTheInstancesOtherTimersOnTime) {
    enum By { ItsStartOfFrame, AnEarlierStartOfFrame, AnEarlierTimer };
    struct Twin : rt::Instance {
        std::vector<std::pair<int, long>> fired;
        long setIn = 0;
        double setTo = 0;
        int which = 1;
        By by = ItsStartOfFrame;
        void set() {
            if (world().frame() == setIn) timer[which] = setTo;
        }
        void onBeginStep() override {
            if (by == ItsStartOfFrame) set();
        }
        void onTimer(int i) override { fired.emplace_back(i, world().frame()); }
    };
    struct Setter : rt::Instance {
        Twin* twin = nullptr;
        By by = AnEarlierStartOfFrame;
        void onBeginStep() override {
            if (by == AnEarlierStartOfFrame) twin->set();
        }
        void onTimer(int) override {
            if (by == AnEarlierTimer) twin->set();
        }
    };
    struct Case {
        const char* what;
        By by;
        long setIn; // timer 0 is set to 5 in frame 0: it is due in frame 5
        int which;
        double setTo;
        std::vector<std::pair<int, long>> want;
    };
    const Case cases[] = {
        {"timer 1 set in its start of frame, the frame timer 0 is due",
         ItsStartOfFrame,
         5,
         1,
         4,
         {{0, 5}, {1, 9}}},
        {"timer 1 set in its start of frame, while timer 0 counts",
         ItsStartOfFrame,
         3,
         1,
         4,
         {{0, 5}, {1, 7}}},
        {"timer 1 stopped in its start of frame, the frame timer 0 is due",
         ItsStartOfFrame,
         5,
         1,
         -1,
         {{0, 5}}},
        {"timer 1 set by an earlier instance's start of frame",
         AnEarlierStartOfFrame,
         5,
         1,
         2,
         {{0, 5}, {1, 7}}},
        {"timer 1 set by an earlier instance's timer", AnEarlierTimer, 5, 1, 3, {{0, 5}, {1, 8}}},
        {"timer 0 itself set again in the frame it is due", ItsStartOfFrame, 5, 0, 4, {{0, 9}}},
    };
    for (const Case& c : cases) {
        rt::RoomDef r;
        r.name = "rmTwin";
        World w(rt::WorldServices{mixer_, ini_, nullptr}, {r});
        w.start(0);
        Setter& setter = w.create<Setter>(0, 0);
        Twin& twin = w.create<Twin>(0, 0);
        setter.twin = &twin;
        setter.by = c.by;
        twin.by = c.by;
        twin.setIn = c.setIn;
        twin.which = c.which;
        twin.setTo = c.setTo;
        if (c.by == AnEarlierTimer) setter.timer[0] = c.setIn;
        twin.timer[0] = 5;
        for (int f = 0; f < 20; ++f) w.runFrame();
        EXPECT_EQ(twin.fired, c.want) << c.what;
    }
}

// Nothing of a room outlives it: a timer set or an instance created in a
// room-end event is gone with the room.
TEST_F(TimerTest, WhatARoomEndSetsGoesWithTheRoom) {
    struct Ender : Target {
        void onRoomEnd() override {
            timer[kArmed] = 1;
            world().create<Created>(0, 0);
        }
    };
    setting = Setting{};
    rt::RoomDef a, b;
    a.name = "rmA";
    b.name = "rmB";
    a.placed.push_back(placed<Ender>(0, 0));
    a.placed.push_back(placed<Leaver>(0, 0));
    World w(rt::WorldServices{mixer_, ini_, nullptr}, {a, b});
    w.start(0);
    w.first<Leaver>()->leaveIn = 3;
    for (int f = 0; f < 10; ++f) w.runFrame();
    EXPECT_EQ(w.room(), 1);
    EXPECT_EQ(w.instanceCount(), 0);
}

} // namespace
