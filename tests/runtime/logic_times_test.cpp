// A fast run's logic timed from a given frame on, in all and by stretches of
// 16384 frames counted from the run's first frame.

#include "runtime/logic_times.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using rt::LogicTimes;
using Clock = LogicTimes::Clock;

Clock::time_point at(double ms) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)));
}

// Laps as the page takes them: runs of frames started afresh after each frame
// that was drawn (the time between runs is nobody's), from frame 16000 on.
TEST(LogicTimes, OnlyLapsFromTheFirstFrameTimedCountEachInItsStretch) {
    LogicTimes t(16000);
    t.lap(15000, at(0));    // a first lap only starts
    t.lap(15968, at(5));    // starts before frame 16000: not timed
    t.lap(16000, at(6));    // neither
    t.lap(16384, at(7));    // 384 frames in stretch 0
    t.lap(16416, at(9));    // 32 frames in stretch 1
    t.start(16417, at(50)); // a drawn frame, then a pause
    t.lap(16448, at(51.5)); // 31 more in stretch 1
    t.lap(16448, at(60));   // no frames: nothing
    t.lap(40000, at(70));   // 23552 frames, in the stretch the lap starts in
    EXPECT_EQ(t.frames(), 384 + 32 + 31 + 23552);
    EXPECT_DOUBLE_EQ(t.ms(), 1 + 2 + 1.5 + 10);
    EXPECT_EQ(t.stretches(), "0:1.0000:384 1:13.5000:23615");
}

TEST(LogicTimes, NothingTimedBeforeAStart) {
    LogicTimes t;
    EXPECT_EQ(t.frames(), 0);
    EXPECT_EQ(t.stretches(), "");
    t.lap(100, at(1000)); // the first call: no lap from the clock's zero
    EXPECT_EQ(t.frames(), 0);
    t.lap(132, at(1001));
    EXPECT_EQ(t.stretches(), "0:1.0000:32");
}

} // namespace
