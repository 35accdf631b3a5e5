/*
 * Drives small physics worlds through their public calls and checks the conventions a game builds
 * on: places in pixels with y down, angles in clockwise degrees, velocities in metres per second,
 * and contacts just between kinds that were allowed. A test makes a world, allows pairs, creates
 * bodies from descriptors, steps it and then reads motion and touches back. The owner pointer
 * given at creation returns in the touch list, which is how a touch is matched to the test's own
 * objects. Pushes and touches are read after a step, and a destroyed body stays readable until the
 * next one. A timing run over a crowded world closes the set.
 */
#include "runtime/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

using rt::BodyDesc;
using rt::BodyId;
using rt::BodyType;
using rt::Physics;
using rt::Shape;
using rt::Touch;
using rt::Vec2;

namespace {

// Contact kinds are plain numbers to the engine. The enum is unscoped so that its values convert
// to them without casts.
enum Kind { Cat = 1, Wall = 2, Ghost = 3, Ball = 4, Goal = 5 };

// x and y are the centre, not a corner: a box at 300 that is 32 wide spans 284 to 316, and the
// contact tests below count on those edges. Fields not set here keep the descriptor's defaults.
BodyDesc box(double x, double y, double w = 32, double h = 32, BodyType type = BodyType::Dynamic) {
    BodyDesc d;
    d.type = type;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    return d;
}

// With the default radius of 16 a ball is as wide as a default box, so the two can stand flush in
// a row 32 px apart.
BodyDesc ball(double x, double y, double r = 16) {
    BodyDesc d;
    d.shape = Shape::Circle;
    d.x = x;
    d.y = y;
    d.radius = r;
    return d;
}

// Stands in for a game instance owning a body.
struct Owner {
    // -1 stands for no body: looking it up throws and destroying it does nothing, as the later
    // tests check.
    BodyId body = -1;
};

void expectNear(Vec2 got, Vec2 want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

// Looks at both sides of each touch, because which side an owner lands on depends on the order the
// bodies were made in, not on who ran into whom.
bool touches(const std::vector<Touch>& list, const void* owner) {
    for (const Touch& t : list)
        if (t.a == owner || t.b == owner) return true;
    return false;
}

// Facing works out as (-sin, cos) of the angle. Unturned it is (0, 1), down the screen; at 45
// degrees it is (-0.707, 0.707), down and to the left.
TEST(PhysicsAxes, FacingIsTheBodysYAxisTurningClockwise) {
    const double h = std::sqrt(0.5);
    const struct {
        double rotation;
        Vec2 facing;
    } cases[] = {
        {0, {0, 1}}, {90, {-1, 0}}, {180, {0, -1}}, {-90, {1, 0}}, {45, {-h, h}}, {450, {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        Physics ph;
        BodyDesc d = box(100, 100);
        d.rotation = c.rotation;
        const BodyId made = ph.create(d, Cat, nullptr);
        const BodyId turned = ph.create(box(200, 100), Cat, nullptr);
        ph.setRotation(turned, c.rotation);
        // The angle can arrive through the descriptor or through setRotation, and both ways must
        // agree without a step in between.
        for (BodyId id : {made, turned}) {
            // The 450 case must read back as 450, not 90: the angle keeps its full turns while the
            // facing repeats.
            EXPECT_NEAR(ph.rotation(id), c.rotation, 1e-4);
            expectNear(ph.facing(id), c.facing, 1e-6);
        }
    }
}

// Velocities are metres per second whatever the scale and frame rate, so one
// second of free flight covers exactly that many metres of pixels.
TEST(PhysicsAxes, OneSecondOfMotionCoversVelocityTimesScale) {
    // At 32 px a metre, (2, -1) m/s for one second moves the ball from (100, 200) to (164, 168);
    // at 50 px a metre it ends at (200, 150). Varying the frame rate as well shows up a step
    // length that ignores it.
    const struct {
        double ppm;
        int fps;
    } cases[] = {{32, 30}, {50, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppm);
        Physics ph(c.ppm, c.fps);
        const BodyId id = ph.create(ball(100, 200), Ball, nullptr);
        expectNear(ph.position(id), {100, 200}, 1e-4);
        ph.setVelocity(id, {2, -1});
        ph.setAngularVelocity(id, 90);
        for (int i = 0; i < c.fps; ++i) ph.step();
        // The tolerance is wider than for the freshly made body because rounding adds up over 30
        // or 60 steps.
        expectNear(ph.position(id), {100 + 2 * c.ppm, 200 - c.ppm}, 0.01);
        expectNear(ph.velocity(id), {2, -1}, 1e-5);
        EXPECT_NEAR(ph.angularVelocity(id), 90, 1e-3);
        EXPECT_NEAR(ph.rotation(id), 90, 0.01);
        expectNear(ph.facing(id), {-1, 0}, 1e-4);

        // Moving a body by hand takes pixels too, and reads back at once without a step.
        ph.setPosition(id, {10, 20});
        expectNear(ph.position(id), {10, 20}, 1e-4);
    }
}

TEST(PhysicsPush, LocalPushesFollowTheBodysAxes) {
    // Each row gives a turn, a push in the body's own axes and the screen direction it must come
    // out as. The push of 3 in the last row is expected as length 1, since the check compares
    // directions alone.
    const struct {
        double rotation;
        Vec2 local;
        bool force;
        Vec2 screen;
    } cases[] = {
        {0, {0, 1}, false, {0, 1}},   // facing, unturned: down the screen
        {90, {0, 1}, false, {-1, 0}}, // facing, turned a quarter clockwise: left
        {90, {0, 1}, true, {-1, 0}},
        {90, {1, 0}, false, {0, 1}}, // the body's right side now points down
        {-90, {0, 3}, true, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << (c.force ? " force" : " impulse"));
        Physics ph;
        BodyDesc d = box(300, 300);
        d.rotation = c.rotation;
        const BodyId id = ph.create(d, Cat, nullptr);
        if (c.force)
            ph.applyLocalForce(id, c.local);
        else
            ph.applyLocalImpulse(id, c.local);
        // A force changes the velocity only as the world steps, so both kinds of push are read
        // after one step.
        ph.step();
        const Vec2 v = ph.velocity(id);
        const double speed = std::hypot(v.x, v.y);
        // Stops here if the push did nothing, since the next line divides by the speed. Force and
        // impulse give different speeds, so dividing it out lets both share one expected
        // direction.
        ASSERT_GT(speed, 0);
        expectNear({v.x / speed, v.y / speed}, c.screen, 1e-5);
        const Vec2 p = ph.position(id);
        // The dot product of the distance moved with the expected direction: above zero means the
        // body has already moved that way within the same step.
        EXPECT_GT((p.x - 300) * c.screen.x + (p.y - 300) * c.screen.y, 0);
        EXPECT_NEAR(ph.angularVelocity(id), 0, 1e-6) << "a push at the origin must not spin";
    }
}

// The box is centred on y 300 and 32 high, so 284 is its top edge and 316 its bottom edge. A push
// to the right at the top turns it clockwise, which is positive; at the bottom the sign flips, and
// through the centre there is no spin.
TEST(PhysicsPush, OffCentrePushSpinsClockwiseWhenTheTopGoesRight) {
    const struct {
        double pointY;
        int spin; // sign of the angular velocity
    } cases[] = {{284, +1}, {316, -1}, {300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointY);
        // Force and impulse take separate calls but must agree on the sign. The force acts for
        // just one step's time, the impulse at once, so their sizes are not comparable.
        for (bool force : {false, true}) {
            Physics ph;
            const BodyId id = ph.create(box(300, 300), Cat, nullptr);
            if (force)
                ph.applyForceAt(id, {10, 0}, {300, c.pointY});
            else
                ph.applyImpulseAt(id, {1, 0}, {300, c.pointY});
            ph.step();
            const double w = ph.angularVelocity(id);
            if (c.spin == 0) {
                EXPECT_NEAR(w, 0, 1e-6);
            } else {
                // Multiplying by the expected sign lets one check serve both directions. The bound
                // of 1 degree a second rules out spin that is mere rounding.
                EXPECT_GT(w * c.spin, 1.0);
                EXPECT_GT(ph.rotation(id) * c.spin, 0);
            }
            EXPECT_GT(ph.velocity(id).x, 0);
        }
    }
}

// A wall across the pitch, with a cat and a ghost thrown at it.
class PhysicsContacts : public ::testing::Test {
  protected:
    // The wall covers x 284 to 316 and y 0 to 400, so it stands in the way of both bodies. Only
    // cat and wall are allowed to meet; the ghost needs no call, since pairs are closed until
    // opened. The wall must be made first, because a later test expects the lower id as the first
    // side of the touch.
    void SetUp() override {
        ph.allowContact(Cat, Wall);
        wall.body = ph.create(box(300, 200, 32, 400, BodyType::Static), Wall, &wall);
        cat.body = ph.create(box(100, 100), Cat, &cat);
        ghost.body = ph.create(box(100, 300), Ghost, &ghost);
        ph.setVelocity(cat.body, {4, 0});
        ph.setVelocity(ghost.body, {4, 0});
    }
    Physics ph;
    // Their addresses are handed to create as owners, so these members have to stay put while the
    // world is in use.
    Owner wall, cat, ghost;
};

// One allowContact call opens the pair in both orders and nothing more: a kind does not even meet
// itself unless asked.
TEST_F(PhysicsContacts, FilterIsSymmetricAndExact) {
    EXPECT_TRUE(ph.allowed(Cat, Wall));
    EXPECT_TRUE(ph.allowed(Wall, Cat));
    EXPECT_FALSE(ph.allowed(Ghost, Wall));
    EXPECT_FALSE(ph.allowed(Cat, Cat));
}

TEST_F(PhysicsContacts, AllowedPairStopsAndTouchesEveryFrameDisallowedPassesSilently) {
    // Stays -1 until the first touch. From that frame on, each frame must report exactly one
    // touch, so a contact that flickers fails the test.
    int firstTouch = -1;
    for (int frame = 0; frame < 120; ++frame) {
        ph.step();
        const std::vector<Touch> now = ph.touching();
        EXPECT_FALSE(touches(now, &ghost)) << "frame " << frame;
        if (firstTouch < 0 && !now.empty()) firstTouch = frame;
        if (firstTouch >= 0) {
            // Resting against the wall (and asleep after a while) still touches.
            ASSERT_EQ(now.size(), 1u) << "frame " << frame;
            const Touch& t = now[0];
            EXPECT_EQ(t.a, &wall); // the wall was made first
            EXPECT_EQ(t.b, &cat);
            EXPECT_EQ(t.kindA, Wall);
            EXPECT_EQ(t.kindB, Cat);
            // The wall's left face is at 300 - 16 = 284, and the cat's centre height is 100.
            EXPECT_NEAR(t.point.x, 284, 1.0);
            EXPECT_NEAR(t.point.y, 100, 1.0);
        }
    }
    // Without a touch the checks inside the loop would have been skipped in silence, so it is
    // demanded here.
    ASSERT_GE(firstTouch, 0);
    // The cat's right side starts at 116 and has 168 px to cover; at about 4.3 px a frame it
    // arrives near frame 39.
    EXPECT_LT(firstTouch, 60);
    // At rest the cat's centre is half its width short of the wall's face: 284 - 16 = 268.
    EXPECT_NEAR(ph.position(cat.body).x, 268, 1.0);
    EXPECT_NEAR(ph.velocity(cat.body).x, 0, 1e-3);
    EXPECT_GT(ph.position(ghost.body).x, 316) << "the ghost went through the wall";
    EXPECT_NEAR(ph.velocity(ghost.body).x, 4, 1e-5);
}

// Box2D decides about a pair when their boxes start to overlap, and leaves a
// contact alone while neither body is awake. A sleeping body that comes to
// overlap a wall some other way must still be pushed out.
TEST(PhysicsOverlapLater, SleeperOverlappingAWallIsPushedOut) {
    // The first row puts the cat at the wall's centre while the pair is still closed, then opens
    // it. The second opens the pair first, lets the cat sleep at x 100 and then moves the wall's
    // centre onto it.
    const struct {
        const char* how;
        bool allowLater; // else the wall is moved onto the sleeper
    } cases[] = {{"pair allowed while overlapping", true}, {"static wall moved onto it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Physics ph;
        Owner wall, cat;
        if (!c.allowLater) ph.allowContact(Cat, Wall);
        wall.body = ph.create(box(300, 200, 32, 400, BodyType::Static), Wall, &wall);
        cat.body = ph.create(box(c.allowLater ? 300 : 100, 100), Cat, &cat);
        for (int i = 0; i < 40; ++i) ph.step(); // long enough to fall asleep
        // Nothing may touch yet: either the pair is closed or the bodies are apart. Otherwise the
        // touch found below would prove nothing.
        EXPECT_TRUE(ph.touching().empty());

        if (c.allowLater)
            ph.allowContact(Cat, Wall);
        else
            ph.setPosition(wall.body, {100, 200});
        ph.step();
        EXPECT_TRUE(touches(ph.touching(), &cat));
        for (int i = 0; i < 60; ++i) ph.step();
        const double wallX = ph.position(wall.body).x;
        // Flush against each other the centres are 16 + 16 = 32 px apart; 31 leaves a pixel for
        // the slight overlap a solver lets stand. Either side of the wall will do.
        EXPECT_GT(std::abs(ph.position(cat.body).x - wallX), 31.0) << "still inside the wall";
    }
}

TEST(PhysicsTouching, EachPairOnceLowerIdFirstWithPointBetween) {
    Physics ph;
    ph.allowContact(Cat, Cat);
    // A row of five flush neighbours, made out of order and mixing circles
    // with boxes, so that neither the order Box2D keeps its contacts in nor
    // the side it puts each body on matches the order the game wants.
    const int slotOfId[5] = {3, 0, 4, 1, 2};
    Owner o[5];
    for (int id = 0; id < 5; ++id) {
        // The slots put ids 0 to 4 at x 196, 100, 228, 132 and 164; the odd ones are circles.
        const double x = 100 + 32 * slotOfId[id];
        o[id].body = ph.create(id % 2 ? ball(x, 100) : box(x, 100), Cat, &o[id]);
    }
    ph.step();
    const std::vector<Touch> t = ph.touching();
    // From left to right the ids stand as 1, 3, 4, 0, 2. The neighbours 4 and 0 must be reported
    // as (0, 4), with the point at (164 + 196) / 2 = 180. The list is sorted by the lower id, then
    // by the higher.
    const struct {
        int a, b;
        double x; // between their slots
    } want[] = {{0, 2, 212}, {0, 4, 180}, {1, 3, 116}, {3, 4, 148}};
    ASSERT_EQ(t.size(), std::size(want));
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].a, &o[want[i].a]);
        EXPECT_EQ(t[i].b, &o[want[i].b]);
        expectNear(t[i].point, {want[i].x, 100}, 0.5);
    }
}

// The ball must cross the zone at unchanged speed, while the touch list follows the overlap worked
// out from its position.
TEST(PhysicsTouching, SensorTouchesWithoutPushing) {
    Physics ph;
    ph.allowContact(Ball, Goal);
    Owner goal, b;
    BodyDesc zone = box(300, 100, 64, 200, BodyType::Static);
    zone.sensor = true;
    goal.body = ph.create(zone, Goal, &goal);
    b.body = ph.create(ball(200, 100), Ball, &b);
    ph.setVelocity(b.body, {4, 0});
    int frames = 0;
    for (int frame = 0; frame < 90; ++frame) {
        ph.step();
        const double x = ph.position(b.body).x;
        const std::vector<Touch> t = ph.touching();
        EXPECT_NEAR(ph.velocity(b.body).x, 4, 1e-5) << "frame " << frame;
        // Half the zone's width plus the ball's radius is 48. With the ball at x 260 the gap is 40
        // - 48 = -8, so they overlap; at 240 it is 12 and they are apart.
        const double gap = std::abs(x - 300) - (32 + 16); // < 0 while overlapping
        if (std::abs(gap) < 0.5) continue;                // too close to the edge to call
        ASSERT_EQ(t.size(), gap < 0 ? 1u : 0u) << "ball at " << x;
        if (gap < 0) {
            ++frames;
            EXPECT_EQ(t[0].a, &goal);
            EXPECT_EQ(t[0].kindB, Ball);
            // Inside both the zone and the ball.
            EXPECT_GE(t[0].point.x, std::max(268.0, x - 16));
            // With the ball at x 260, the shared stretch runs from the zone's edge at 268 to the
            // ball's edge at 276.
            EXPECT_LE(t[0].point.x, std::min(332.0, x + 16));
            EXPECT_NEAR(t[0].point.y, 100, 0.5);
        }
    }
    EXPECT_GT(frames, 20); // 96 px of overlap at about 4.3 px a frame
    // The zone ends at 332, so past 348 the whole ball has left it.
    EXPECT_GT(ph.position(b.body).x, 348);
}

// A touch handler removes bodies while the engine still walks the list and
// later handlers still ask about them.
TEST(PhysicsTouching, DestroyWhileHandlingTouchesIsDeferred) {
    Physics ph;
    ph.allowContact(Cat, Cat);
    Owner o[3];
    // Three flush boxes make two touches, (0, 1) and (1, 2). The loop destroys the first side of
    // each, so bodies 0 and 1 go and 2 remains. Body 1 is still asked about in the first round and
    // destroyed in the second.
    for (int i = 0; i < 3; ++i) o[i].body = ph.create(box(100 + 32 * i, 100), Cat, &o[i]);
    ph.step();
    const std::vector<Touch> list = ph.touching();
    ASSERT_EQ(list.size(), 2u);
    for (const Touch& t : list) {
        auto& a = *static_cast<Owner*>(t.a);
        auto& b = *static_cast<Owner*>(t.b);
        ph.destroy(a.body);
        ph.destroy(a.body); // twice is harmless
        // Both are still readable for the rest of the frame.
        EXPECT_NO_THROW(ph.position(a.body));
        EXPECT_NO_THROW(ph.applyLocalImpulse(a.body, {0, 1}));
        EXPECT_NO_THROW(ph.velocity(b.body));
    }
    // Counting, exists and the touch list leave a destroyed body out at once, even though its
    // position can still be read until the next step.
    EXPECT_TRUE(ph.touching().empty()) << "a removed body still touches";
    EXPECT_EQ(ph.bodyCount(), 1);
    EXPECT_FALSE(ph.exists(o[0].body));
    EXPECT_TRUE(ph.exists(o[2].body));

    // The step ends the grace period: from here the old id is unknown, so reading it throws, while
    // destroying it again is still ignored.
    ph.step();
    EXPECT_THROW(ph.position(o[0].body), std::out_of_range);
    EXPECT_NO_THROW(ph.destroy(o[0].body));
    EXPECT_NO_THROW(ph.destroy(-1));
    EXPECT_EQ(ph.bodyCount(), 1);
    // Body 2 has the highest id so far, and a new one must exceed it although two bodies are gone.
    // A stale id can therefore not come to mean another body.
    EXPECT_GT(ph.create(box(0, 0), Cat, nullptr), o[2].body) << "an id was handed out again";
}

TEST(PhysicsErrors, BadSizesScalesAndIdsAreRefused) {
    // NaN makes every ordered comparison false, so a size check written as "reject if r <= 0"
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    BodyDesc flat = box(0, 0, 0, 32), negative = box(0, 0, 32, -1), dot = ball(0, 0, 0),
             lost = ball(0, 0, nan), heavy = box(0, 0);
    heavy.density = -1;
    Physics ph;
    for (const BodyDesc& d : {flat, negative, dot, lost, heavy})
        EXPECT_THROW(ph.create(d, Cat, nullptr), std::invalid_argument);
    // A refused create must leave no half-made body behind.
    EXPECT_EQ(ph.bodyCount(), 0);

    // The first argument is the scale in pixels per metre, the second the frame rate; neither may
    // be zero.
    EXPECT_THROW(Physics(0), std::invalid_argument);
    EXPECT_THROW(Physics(32, 0), std::invalid_argument);

    ph.create(box(0, 0), Cat, nullptr);
    for (BodyId id : {-1, 1, 1000}) EXPECT_THROW(ph.position(id), std::out_of_range) << id;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. That query sits in an
// #if of its own, since a preprocessor lacking it could not parse the call even behind a defined()
// test.
constexpr bool kSlowBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSlowBuild = true;
#else
constexpr bool kSlowBuild = false;
#endif
#else
constexpr bool kSlowBuild = false;
#endif

// A crowded pitch: 200 bouncing bodies kept awake, walls all round. A frame
// is 33 ms; physics may take no more than about one of them.
TEST(PhysicsCost, TwoHundredBodiesStepUnderAMillisecond) {
    if (kSlowBuild) GTEST_SKIP() << "timing means nothing under the sanitizers";
    Physics ph;
    ph.allowContact(Cat, Cat);
    ph.allowContact(Cat, Wall);
    // The walls are 16 px thick and centred 8 px in from the edges of a 1024 x 768 field, so they
    // close it off without gaps.
    ph.create(box(512, 8, 1024, 16, BodyType::Static), Wall, nullptr);
    ph.create(box(512, 760, 1024, 16, BodyType::Static), Wall, nullptr);
    ph.create(box(8, 384, 16, 768, BodyType::Static), Wall, nullptr);
    ph.create(box(1016, 384, 16, 768, BodyType::Static), Wall, nullptr);
    // The fixed seed repeats the same throws and pushes from run to run, which keeps timings
    // comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<BodyId> cats;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 20; ++col) {
            // Bodies are 28 px across on a grid of 48 by 64 px, so they all start apart, with the
            // boxes and balls in alternate columns.
            BodyDesc d = col % 2 ? ball(40 + 48 * col, 60 + 64 * row, 14)
                                 : box(40 + 48 * col, 60 + 64 * row, 28, 28);
            d.restitution = 0.6;
            d.linearDamping = 0.3;
            cats.push_back(ph.create(d, Cat, nullptr));
            ph.setVelocity(cats.back(), {6 * unit(rng), 6 * unit(rng)});
        }
    ASSERT_EQ(ph.bodyCount(), 204);

    using Clock = std::chrono::steady_clock;
    const int frames = 300;
    double total = 0, worst = 0;
    std::size_t touchesSeen = 0;
    for (int frame = 0; frame < 30 + frames; ++frame) {
        // The pushes keep bodies from falling asleep, which would make the steps cheap. They come
        // before the clock starts and are not part of the cost.
        for (BodyId id : cats) ph.applyLocalImpulse(id, {0.2 * unit(rng), 0.2 * unit(rng)});
        const auto start = Clock::now();
        ph.step();
        // Counted in the warm-up frames too, which is why the printed average divides by 330 and
        // not by 300.
        touchesSeen += ph.touching().size();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (frame < 30) continue; // warm-up
        total += ms;
        worst = std::max(worst, ms);
    }
    const double mean = total / frames;
    std::printf("physics: 204 bodies, step + touching: mean %.3f ms, worst %.3f ms, "
                "%.1f touches a frame\n",
                mean, worst, static_cast<double>(touchesSeen) / (30 + frames));
    // Without contacts the run would have timed bodies in free flight, not a crowd.
    EXPECT_GT(touchesSeen, 0u);
    // The limit is on the mean alone; the worst frame is just printed, as one interruption by the
    // system could spoil it.
    EXPECT_LT(mean, 1.0);
}

} // namespace
