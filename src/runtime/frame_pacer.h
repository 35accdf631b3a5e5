#pragma once
// When a page steps the game's frames. The browser calls the page once a
// screen refresh (an animation frame: 60 a second on most tablets, 120 on
// some), each call with the moment of its refresh; a room plays at its own
// speed, a 30-frame room a frame every other refresh. The frames keep the
// room's pace, each due a tick after the one before, and a frame is stepped at
// the first refresh from which it is due within kEarlyMs.
//
// The refreshes are timed by the moments the browser gives them, not by when
// the page's call comes to run (a fraction of a millisecond to several after
// it, as the browser is busy). And once the frames keep step with the
// refreshes they hold it: a frame that comes at its step's refresh is stepped
// if it is due within kEarlyMs + kHoldMs, and one a refresh earlier only if
// it is due within kEarlyMs - kHoldMs. Without that, frames due at the edge
// would go one refresh late, then the next one a refresh early, again and
// again: each time a frame three refreshes after the one before (50 ms at 60
// Hz, a missed refresh) and the next one a refresh later.
//
// Times are the page's clock in milliseconds (performance.now()).

#include <array>
#include <cstddef>

namespace rt {

class FramePacer {
  public:
    static constexpr double kEarlyMs = 4;
    static constexpr double kHoldMs = 2;
    // At most this many frames in one animation frame, only the last drawn.
    static constexpr int kMostSteps = 4;

    // A new animation frame, at its refresh's moment. The first one starts
    // the frames' schedule: its frame is due at once.
    void refresh(double atMs);
    // Whether another frame is due in this animation frame, `steps` having
    // been stepped in it already; `tickMs` is the room's time per frame.
    bool due(double tickMs, int steps) const;
    // Whether this frame, the (steps + 1)th of the animation frame, is the
    // last due in it: the only one drawn.
    bool last(double tickMs, int steps) const;
    // The frame was stepped; the next one is due `tickMs` after it.
    void stepped(double tickMs);
    // At the end of an animation frame: after a long stall (a hidden tab),
    // the frames catch up no further than a few.
    void settle(double nowMs, double tickMs);

    // The moment of the refresh whose animation frame is to step the next
    // frame, the earlier one when the frame is due near the edge between
    // two: the work a page does between frames must be done by then.
    double nextStepMs(double tickMs) const;
    // The time between refreshes, from the last few animation frames.
    double refreshMs() const { return refresh_; }
    // When the next frame is due.
    double dueMs() const { return due_; }

  private:
    // How far after a refresh at `atMs` a frame may be due and still be
    // stepped at it, the last frame having been stepped at `lastStepMs` (if
    // any was).
    double reach(double atMs, double tickMs, bool anyStepped, double lastStepMs) const;

    bool started_ = false;
    bool stepped_ = false;
    double at_ = 0;
    double due_ = 0;
    double lastStep_ = 0;
    double refresh_ = 1000.0 / 60;
    static constexpr std::size_t kGapsKept = 8;
    std::array<double, kGapsKept> gaps_{};
    std::size_t gapCount_ = 0, nextGap_ = 0;
};

} // namespace rt
