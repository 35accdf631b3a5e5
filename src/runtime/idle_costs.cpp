/*
 * Estimates what a piece of work will take from the pieces timed before it. timed() feeds a small
 * ring of costs per unit for each kind, perUnit() takes the highest of them, and fits() and
 * unitsThatFit() set that, with the safety margins, against the time left.
 */
#include "runtime/idle_costs.h"

#include <algorithm>
#include <cmath>

namespace rt {

IdleCosts::IdleCosts(std::array<double, kKinds> firstGuess) {
    for (std::size_t k = 0; k < kinds_.size(); ++k) kinds_[k].guess = firstGuess[k];
}

double IdleCosts::perUnit(Kind kind) const {
    const Learnt& l = kinds_[kind];
    if (l.count == 0) return l.guess;
    // The ring fills from the front, so the first `count` slots are the ones written.
    return *std::max_element(l.perUnit.begin(), l.perUnit.begin() + std::min(l.count, kKept));
}

double IdleCosts::estimateMs(Kind kind, double units) const {
    return perUnit(kind) * std::max(units, 0.0);
}

bool IdleCosts::fits(Kind kind, double units, double leftMs) const {
    // An estimate of 4 ms needs 4 * 1.5 + 2 = 8 ms left.
    return estimateMs(kind, units) * kSafety + kSpareMs <= leftMs;
}

double IdleCosts::unitsThatFit(Kind kind, double leftMs) const {
    const double free = leftMs - kSpareMs;
    const double each = perUnit(kind) * kSafety;
    // Written as negations so that a NaN gives 0 too, and a zero cost is never divided by.
    if (!(free > 0) || !(each > 0)) return 0;
    // A hair over, so that a quotient a rounding short of a whole count is that count.
    return std::floor(free / each + 1e-9);
}

void IdleCosts::timed(Kind kind, double units, double ms) {
    if (!(units > 0) || !(ms >= 0) || !std::isfinite(ms)) return;
    Learnt& l = kinds_[kind];
    l.pendingUnits += units;
    l.pendingMs += ms;
    if (l.pendingMs < kShortestTimedMs) return;
    // Three pieces of 1000 units at 0.4 ms each are pooled to 1.2 ms, giving one entry of 0.0004
    // ms per unit.
    l.perUnit[l.next] = l.pendingMs / l.pendingUnits;
    l.next = (l.next + 1) % kKept;
    l.count = std::min(l.count + 1, kKept);
    l.pendingUnits = l.pendingMs = 0;
}

} // namespace rt
