#include "runtime/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace rt {

void FramePacer::refresh(double atMs) {
    if (!std::isfinite(atMs)) return;
    if (!started_) {
        started_ = true;
        at_ = due_ = atMs;
        return;
    }
    // A browser's moments only go forward; one that does not is taken as
    // the same refresh.
    const double gap = atMs - at_;
    if (!(gap > 0)) return;
    at_ = atMs;
    // A gap of less than a millisecond is no refresh of a screen, nor one
    // longer than 50 ms (the page was held up).
    if (gap < 1 || gap > 50) return;
    gaps_[nextGap_] = gap;
    nextGap_ = (nextGap_ + 1) % kGapsKept;
    gapCount_ = std::min(gapCount_ + 1, kGapsKept);
    // The middle one of the last few (the lower one of two): neither a
    // refresh the page missed (a gap of two) nor an odd early one moves it.
    std::array<double, kGapsKept> sorted = gaps_;
    const auto middle = sorted.begin() + (gapCount_ - 1) / 2;
    std::nth_element(sorted.begin(), middle, sorted.begin() + gapCount_);
    refresh_ = std::clamp(*middle, 4.0, 50.0);
}

double FramePacer::reach(double atMs, double tickMs, bool anyStepped, double lastStepMs) const {
    // In step: a frame's time after the last stepped, give or take half a refresh.
    const bool inStep = anyStepped && atMs - lastStepMs >= tickMs - refresh_ / 2;
    return inStep ? kEarlyMs + kHoldMs : kEarlyMs - kHoldMs;
}

bool FramePacer::due(double tickMs, int steps) const {
    return started_ && steps < kMostSteps && due_ - at_ <= reach(at_, tickMs, stepped_, lastStep_);
}

bool FramePacer::last(double tickMs, int steps) const {
    // Would the frame after it be due in this animation frame too, once
    // this one is stepped?
    return steps + 1 >= kMostSteps || due_ + tickMs - at_ > reach(at_, tickMs, true, at_);
}

double FramePacer::nextStepMs(double tickMs) const {
    if (!started_) return at_;
    // The refreshes to come, a refresh apart from this one. Their moments
    // jitter: a frame due within kHoldMs of the edge may go at the earlier
    // one, which is the one foretold.
    constexpr int kLookedAhead = 64;
    for (int k = 1; k <= kLookedAhead; ++k) {
        const double at = at_ + k * refresh_;
        if (due_ - at <= reach(at, tickMs, stepped_, lastStep_) + kHoldMs) return at;
    }
    return due_;
}

void FramePacer::stepped(double tickMs) {
    stepped_ = true;
    lastStep_ = at_;
    due_ += tickMs;
}

void FramePacer::settle(double nowMs, double tickMs) {
    // Started again at the next refresh, so that the frames fall due on the
    // refreshes, as far from either edge as they can be.
    if (started_ && nowMs > due_ + 4 * tickMs) due_ = std::max(at_ + refresh_, nowMs);
}

} // namespace rt
