// A page starts a piece of work between frames only when what it is expected
// to take, half as much again and 2 ms to spare, fits in the time left; the
// expectation is the highest cost per unit of the last eight pieces timed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/idle_costs.h"

namespace {

using rt::IdleCosts;

// 0.01 ms a pixel, 0.001 ms a band pixel, 0.0001 ms a sample, 0.002 ms a
// pixel turned into a texture, until timed.
IdleCosts guessed() {
    return IdleCosts{{0.01, 0.001, 0.0001, 0.002}};
}

TEST(IdleCosts, APieceStartsOnlyWhenItsCostWithTheMarginFits) {
    const IdleCosts costs = guessed();
    const struct {
        IdleCosts::Kind kind;
        double units, leftMs;
        bool fits;
    } cases[] = {
        // 1000 pixels: 10 ms expected, 17 ms with the margin.
        {IdleCosts::Picture, 1000, 17.0, true},
        {IdleCosts::Picture, 1000, 16.9, false},
        {IdleCosts::Band, 1000, 3.5, true},
        {IdleCosts::Band, 1000, 3.4, false},
        {IdleCosts::Upload, 1000, 5.0, true},
        {IdleCosts::Upload, 1000, 4.9, false},
        // A 20-second song at 44100 a second: 88.2 ms expected.
        {IdleCosts::Sound, 882000, 30.0, false},
        {IdleCosts::Sound, 882000, 134.4, true},
        {IdleCosts::Sound, 882000, 134.2, false},
        // Nothing to make still keeps the time to spare.
        {IdleCosts::Picture, 0, 2.0, true},
        {IdleCosts::Picture, 0, 1.9, false},
        {IdleCosts::Picture, 1, -5.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(costs.fits(c.kind, c.units, c.leftMs), c.fits)
            << c.kind << " " << c.units << " units in " << c.leftMs << " ms";
}

TEST(IdleCosts, TheMostUnitsThatFitLeaveTheMargin) {
    const IdleCosts costs = guessed();
    // (17 - 2) / (0.001 * 1.5) band pixels: 10000, ten rows of 1000.
    EXPECT_DOUBLE_EQ(costs.unitsThatFit(IdleCosts::Band, 17.0), 10000);
    EXPECT_DOUBLE_EQ(costs.unitsThatFit(IdleCosts::Band, 2.0), 0);
    EXPECT_DOUBLE_EQ(costs.unitsThatFit(IdleCosts::Band, -1.0), 0);
    EXPECT_DOUBLE_EQ(costs.unitsThatFit(IdleCosts::Band, std::nan("")), 0);
}

// One fast picture must not talk a slow one into a short slice: the cost
// per unit is the highest of the last eight timed, and only eight faster
// ones bring it down.
TEST(IdleCosts, TheSlowestOfTheLastEightPiecesSetsTheCost) {
    IdleCosts costs = guessed();
    costs.timed(IdleCosts::Picture, 1000, 40); // 0.04 ms a pixel
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Picture, 500), 20);
    for (int i = 0; i < 7; ++i) costs.timed(IdleCosts::Picture, 1000, 2);
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Picture, 500), 20) << "seven faster ones";
    costs.timed(IdleCosts::Picture, 1000, 2);
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Picture, 500), 1) << "eight faster ones";
    // The first timing replaces the guess, up or down, and the kinds keep apart.
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Sound, 10000), 1);
    costs.timed(IdleCosts::Sound, 10000, 5);
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Sound, 10000), 5);
    costs.timed(IdleCosts::Band, 10000, 1);
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Band, 10000), 1);
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Picture, 500), 1);
}

// The page's clock counts in steps of a tenth of a millisecond or more: a
// click made in 0.05 ms may read as 0 or 0.1. Pieces are added up until
// together they took a millisecond, and timed as one.
TEST(IdleCosts, PiecesTooShortToTimeAreAddedUp) {
    IdleCosts costs = guessed();
    costs.timed(IdleCosts::Sound, 3000, 0.0);
    costs.timed(IdleCosts::Sound, 3000, 0.1);
    costs.timed(IdleCosts::Sound, 3000, 0.5);
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Sound, 1000), 0.1) << "still the guess";
    costs.timed(IdleCosts::Sound, 3000, 0.4);
    // 1.0 ms for 12000 samples.
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Sound, 12000), 1.0);
}

TEST(IdleCosts, TimingsThatMeanNothingAreLeftOut) {
    IdleCosts costs = guessed();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double units, ms;
    } cases[] = {{0, 5}, {-10, 5}, {nan, 5}, {1000, -1}, {1000, nan}, {1000, inf}};
    for (const auto& c : cases) costs.timed(IdleCosts::Picture, c.units, c.ms);
    EXPECT_DOUBLE_EQ(costs.estimateMs(IdleCosts::Picture, 1000), 10);
    // A clock that went back for a piece counts nothing, not a negative cost.
    EXPECT_TRUE(costs.fits(IdleCosts::Picture, 1000, 17));
}

} // namespace
