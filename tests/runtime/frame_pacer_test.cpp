// A page steps the game's frames on the browser's animation frames, one a
// screen refresh, each with its refresh's moment. A 30-frame room on a 60 Hz
// screen shows a frame every other refresh; a frame three refreshes after the
// one before (50 ms) is a missed refresh, and must not come again and again
// when the frames fall due right at the edge of a refresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/frame_pacer.h"

namespace {

using rt::FramePacer;

// The moments a browser gives its refreshes move by a fraction of a
// millisecond: the same small jitter for every run, from a fixed seed.
class Jitter {
  public:
    explicit Jitter(double most) : most_(most) {}
    double next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = double(state_ >> 11) / double(1ull << 53); // [0, 1)
        return (unit * 2 - 1) * most_;
    }

  private:
    double most_;
    std::uint64_t state_ = 12345;
};

struct Played {
    int frames = 0;               // stepped
    int mostApart = 0;            // refreshes between two frames shown
    int fartherApart = 0;         // frames shown farther apart than `usual` refreshes
    bool oneDrawnEachTime = true; // every animation frame that stepped drew exactly its last
    // Animation frames that stepped a frame before the refresh foretold
    // for it (the page's work between frames runs until then).
    int soonerThanForetold = 0;
};

// Plays `seconds` of refreshes every `periodMs` (give or take `jitterMs`),
// the first animation frame coming `startMs` into a refresh, at `tickMs` a
// frame; frames shown are `usual` refreshes apart or closer.
Played play(double periodMs, double jitterMs, double tickMs, double seconds, double startMs,
            int usual) {
    FramePacer pacer;
    Jitter jitter(jitterMs);
    Played out;
    int lastShown = -1;
    double foretold = 0;
    const int refreshes = int(std::lround(seconds * 1000 / periodMs));
    for (int k = 0; k < refreshes; ++k) {
        // The first animation frame starts the schedule; the screen's own
        // refreshes go on from `startMs` into the one it came in.
        const double at = k == 0 ? 0 : k * periodMs - startMs + jitter.next();
        pacer.refresh(at);
        int steps = 0, drawnHere = 0;
        while (pacer.due(tickMs, steps)) {
            const bool last = pacer.last(tickMs, steps);
            pacer.stepped(tickMs);
            ++steps;
            if (last) {
                ++drawnHere;
                break;
            }
        }
        // A frame drawn, then another stepped in the same animation frame,
        // would show the player a picture already gone.
        if (drawnHere > 0 && pacer.due(tickMs, steps)) out.oneDrawnEachTime = false;
        if (steps > 0 && drawnHere != 1) out.oneDrawnEachTime = false;
        pacer.settle(at + 1, tickMs);
        // A refresh sooner, once the pacer has seen the screen's beat (a
        // fraction of a millisecond is jitter, which the page's 3 ms to
        // spare takes).
        if (steps > 0 && k > 8 && at < foretold - periodMs / 2) ++out.soonerThanForetold;
        foretold = pacer.nextStepMs(tickMs);
        out.frames += steps;
        if (steps == 0) continue;
        if (lastShown >= 0) {
            const int apart = k - lastShown;
            out.mostApart = std::max(out.mostApart, apart);
            if (apart > usual) ++out.fartherApart;
        }
        lastShown = k;
    }
    return out;
}

TEST(FramePacer, FramesKeepTheRoomsPaceAndStepWithTheRefreshes) {
    const struct {
        const char* what;
        double periodMs, jitterMs, tickMs;
        int frames;       // in 60 s at the room's pace, give or take a refresh's lead or lag
        int usual;        // refreshes between two frames shown
        int fartherApart; // at most this many frames shown later than that
    } cases[] = {
        // A frame due right at the edge of a refresh may go once a refresh
        // late while the frames find their step with the refreshes.
        {"60 Hz, 30 frames a second", 1000.0 / 60, 0.3, 1000.0 / 30, 1800, 2, 1},
        {"60 Hz, moments jittering by a millisecond", 1000.0 / 60, 1.0, 1000.0 / 30, 1800, 2, 1},
        // A screen a little faster than 60 Hz has 3606 refreshes a minute
        // for 1800 frames two apart: six more frames come three refreshes
        // apart, no more.
        {"60.1 Hz", 1000.0 / 60.1, 0.3, 1000.0 / 30, 1800, 2, 7},
        // A little slower: now and then a frame comes a refresh after the
        // one before.
        {"59.9 Hz", 1000.0 / 59.9, 0.3, 1000.0 / 30, 1800, 2, 1},
        {"120 Hz, 30 frames a second", 1000.0 / 120, 0.3, 1000.0 / 30, 1800, 4, 1},
        {"60 Hz, 60 frames a second", 1000.0 / 60, 0.3, 1000.0 / 60, 3600, 1, 1},
        // 50 Hz has no whole number of refreshes a frame: two, two, one...
        {"50 Hz, 30 frames a second", 1000.0 / 50, 0.3, 1000.0 / 30, 1800, 2, 1},
    };
    for (const auto& c : cases) {
        // Where the refreshes fall against the frames' schedule depends on
        // when the page started: every start within a refresh, a tenth of a
        // millisecond apart.
        for (double start = 0; start < c.periodMs; start += 0.1) {
            const Played p = play(c.periodMs, c.jitterMs, c.tickMs, 60, start, c.usual);
            SCOPED_TRACE(testing::Message()
                         << c.what << ", schedule started " << start << " ms into a refresh");
            EXPECT_NEAR(p.frames, c.frames, 2);
            EXPECT_TRUE(p.oneDrawnEachTime);
            EXPECT_LE(p.mostApart, c.usual + 1);
            EXPECT_LE(p.fartherApart, c.fartherApart);
            EXPECT_EQ(p.soonerThanForetold, 0);
            if (testing::Test::HasFailure()) return;
        }
    }
}

// The schedule's phase against the refreshes is set by the first one; a
// frame due just at the edge of kEarlyMs is where jitter used to flip it.
TEST(FramePacer, AFrameDueAtTheEdgeOfARefreshDoesNotFlipBetweenRefreshes) {
    const double period = 1000.0 / 60, tick = 1000.0 / 30;
    for (const double edge :
         {FramePacer::kEarlyMs - 0.2, FramePacer::kEarlyMs, FramePacer::kEarlyMs + 0.2}) {
        FramePacer pacer;
        Jitter jitter(0.5);
        // The first refresh at 0 starts the schedule; the screen's own
        // refreshes then fall `edge` ms before each frame is due.
        pacer.refresh(0);
        int steps = 0;
        while (pacer.due(tick, steps)) {
            pacer.stepped(tick);
            ++steps;
        }
        ASSERT_EQ(steps, 1) << "the first animation frame steps the first frame";
        int lastShown = 0, worst = 0;
        for (int k = 1; k < 3600; ++k) {
            pacer.refresh(k * period - edge + jitter.next());
            steps = 0;
            while (pacer.due(tick, steps)) {
                pacer.stepped(tick);
                ++steps;
            }
            if (steps == 0) continue;
            worst = std::max(worst, k - lastShown);
            lastShown = k;
        }
        EXPECT_EQ(worst, 2) << "frames due " << edge << " ms after a refresh";
    }
}

TEST(FramePacer, AfterAStallTheFramesCatchUpAFewAtATime) {
    const double tick = 1000.0 / 30, refresh = 1000.0 / 60;
    FramePacer pacer;
    double foretold = 0;
    auto animationFrame = [&](double at) {
        pacer.refresh(at);
        int steps = 0, drawn = 0;
        while (pacer.due(tick, steps)) {
            drawn += pacer.last(tick, steps);
            pacer.stepped(tick);
            ++steps;
        }
        pacer.settle(at, tick);
        EXPECT_EQ(drawn, steps > 0 ? 1 : 0) << "at " << at << " ms";
        // The page's work between frames runs until the refresh foretold:
        // after a stall too, no frame may come a refresh sooner.
        if (steps > 0) {
            EXPECT_GE(at, foretold - refresh / 2) << "at " << at << " ms";
        }
        foretold = pacer.nextStepMs(tick);
        return steps;
    };
    EXPECT_EQ(animationFrame(0), 1);
    EXPECT_EQ(animationFrame(refresh), 0);
    // A long task holds the page for 100 ms: the three frames due by then
    // (at 33, 67 and 100 ms) are stepped together, the last one drawn; the
    // next ones come at their times.
    EXPECT_EQ(animationFrame(refresh * 7), 3);
    EXPECT_EQ(animationFrame(refresh * 8), 1);
    EXPECT_EQ(animationFrame(refresh * 9), 0);
    EXPECT_EQ(animationFrame(refresh * 10), 1);
    // A tab hidden for two seconds: at most four frames, then the schedule
    // starts again from there rather than racing through sixty.
    const double back = 2000;
    EXPECT_EQ(animationFrame(back), FramePacer::kMostSteps);
    int after = 0;
    for (int k = 1; k <= 30; ++k) after += animationFrame(back + k * refresh);
    EXPECT_NEAR(after, 15, 1) << "half a second after it, at the room's pace";
}

TEST(FramePacer, MomentsThatDoNotGoForwardChangeNothing) {
    const double tick = 1000.0 / 30;
    FramePacer pacer;
    pacer.refresh(100);
    pacer.stepped(tick);
    const double due = pacer.dueMs();
    for (const double odd : {100.0, 50.0, -1e300, 0.0 / 0.0, 1.0 / 0.0}) pacer.refresh(odd);
    EXPECT_EQ(pacer.dueMs(), due);
    EXPECT_FALSE(pacer.due(tick, 0));
    EXPECT_NEAR(pacer.refreshMs(), 1000.0 / 60, 1e-9) << "no refresh seen yet: 60 Hz is assumed";
    pacer.refresh(100 + tick);
    EXPECT_TRUE(pacer.due(tick, 0));
}

} // namespace
