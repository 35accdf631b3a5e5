/*
 * Runs a football match on the room's physics bodies, from kick-off to result. The controlling
 * clock creates the cats and, 30 frames later, frees them by setting `play` to 1. Cats turn key
 * states into forces and rotation; the ball turns a touch on a goal into a point in the globals, a
 * banner and a delayed reset. At the final whistle the same clock stops the scoring, then compares
 * the two scores to choose the signs. startPitch has to run before the edges can stop anything,
 * since it gives them their bodies.
 */
#include "party/football.h"

#include <cmath>
#include <string>

#include "content/tables.h"
#include "party/match_result.h"
#include "runtime/physics.h"
#include "runtime/real.h"
#include "runtime/sprite.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/hud.h"

namespace game {
namespace {

// The pointer is not tested, so the instance must live in a room that has a physics world.
rt::Physics& physicsOf(rt::Instance& in) {
    return *in.world().physics();
}

// The four kinds are distinct types, so `f` has to be generic. With two players the loops over the
// last two kinds find nothing.
template <class F> void forEachCat(rt::World& w, F&& f) {
    for (auto* c : w.all<objFootball1>()) f(*c);
    for (auto* c : w.all<objFootball2>()) f(*c);
    for (auto* c : w.all<objFootball3>()) f(*c);
    for (auto* c : w.all<objFootball4>()) f(*c);
}

bool fourPlayers(const rt::World& w) {
    return G(w).players == 4;
}

double sgn(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// The drawn angle follows the body: clockwise degrees on screen are the
// negative of the drawing's counter-clockwise ones.
void faceBody(rt::Instance& in) {
    if (in.body >= 0) in.angle = -physicsOf(in).rotation(in.body);
}

// The final whistle's result: stars and signs for a win, two signs for a draw.
void showResult(rt::World& w) {
    const Globals& g = G(w);
    auto sign = [&](double x, double y, int frame, bool draw) {
        objWinner& s = w.create<objWinner>(x, y);
        if (draw) s.setSprite("sprDraw");
        s.imageIndex = frame;
    };
    if (g.p1score > g.p2score) {
        w.create<objWinnerStar>(312, 234);
        w.create<objWinnerStar>(312, 534);
        sign(312, 524, 0, false);
        sign(312, 244, 4, false);
    } else if (g.p1score < g.p2score) {
        w.create<objWinnerStar>(712, 234);
        w.create<objWinnerStar>(712, 534);
        sign(712, 244, 1, false);
        sign(712, 524, 5, false);
    } else {
        sign(512, 524, 0, true);
        sign(512, 244, 1, true);
    }
}

} // namespace

// ---- the clocks -----------------------------------------------------------------

template <int N> void FootballClock<N>::onCreate() {
    rt::World& w = world();
    if constexpr (kFootballClocks[N].controls) {
        if (fourPlayers(w)) {
            w.create<objFootball3>(416, 304);
            w.create<objFootball1>(416, 464);
            w.create<objFootball4>(608, 464);
            w.create<objFootball2>(608, 304);
        } else {
            w.create<objFootball1>(416, 384);
            w.create<objFootball2>(608, 384);
        }
    }
    timer[1] = 30;
    running = seconds = minutes = 0;
}

template <int N> void FootballClock<N>::onTimer(int index) {
    rt::World& w = world();
    if (index == 1) { // the kick-off
        if constexpr (kFootballClocks[N].controls) {
            w.sound().play("sfxCheer", true);
            w.sound().play("sfxFlute");
        }
        running = 1;
        // Two minutes and one second make the first step fall below 1 and roll over to 60 seconds
        // with 1 minute left. At 30 frames a second each minute then counts from 60 to just under
        // 1, about 1771 frames, so play lasts about 118 seconds.
        seconds = 1;
        minutes = 2;
        if constexpr (kFootballClocks[N].controls) forEachCat(w, [](auto& cat) { cat.play = 1; });
    } else if (index == 0 && kFootballClocks[N].controls) {
        showResult(w);
    }
}

template <int N> void FootballClock<N>::onStep() {
    if (running != 1) return;
    rt::World& w = world();
    seconds -= 1.0 / w.roomSpeed();
    if (minutes == 0 && rt::below(seconds, 1)) {
        // Clearing `running` here keeps the rollover below from taking the minutes to -1, and lets
        // the whistle and the result come only once.
        running = 0;
        if constexpr (kFootballClocks[N].controls) {
            w.sound().play("sfxFlute");
            timer[0] = 10;
            for (objFootballPixel* ball : w.all<objFootballPixel>()) {
                // From here a goal adds nothing, so the scores compared 10 frames later are those
                // at the whistle.
                ball->play = 0;
                ball->timer[0] = -1; // a kick-off reset still pending never comes
            }
        }
    }
    if (rt::below(seconds, 1) && rt::above(seconds, 0) && running == 1) {
        seconds = 60;
        minutes -= 1;
    }
}

template <int N> void FootballClock<N>::onDraw() {
    // The seconds count in steps of 1/30: a value a hair under a whole
    // second is that second.
    const int s = static_cast<int>(std::floor(rt::snapWhole(seconds)));
    std::string text = scoreText(minutes) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
    drawHudText(world(), fontPaintball, text, x, y, rt::kWhite, rt::HAlign::Center, rt::VAlign::Top,
                kFootballClocks[N].turned);
}

template <int N> void FootballClock<N>::onRoomEnd() {
    // A cat stops its run sound when its key is let go, so a room left with a key still held has
    // to silence it here.
    world().sound().stopAll();
}

template struct FootballClock<0>;
template struct FootballClock<1>;

// ---- the cats -------------------------------------------------------------------

template <int N> void FootballCat<N>::onCreate() {
    rt::BodyDesc d;
    d.shape = rt::Shape::Circle;
    d.x = x;
    d.y = y;
    d.radius = kCatRadius;
    d.density = kCatDensity;
    d.friction = 0.3;
    // No bounce of its own: a cat stops flush against the edge (against the
    // ball, the ball's bounce counts).
    d.restitution = 0;
    d.linearDamping = kCatDamping;
    d.angularDamping = 4;
    body = physicsOf(*this).create(d, kind(), this);
    physicsOf(*this).setRotation(body, 0);
    xx = x;
    yy = y;
    play = 0;
    imageSpeed = 0;
}

template <int N> void FootballCat<N>::onStep() {
    if (play != 1) return;
    const CatRow& row = kCats[N];
    rt::World& w = world();
    rt::Physics& ph = physicsOf(*this);
    const rt::Input& in = w.input();
    // The press comes before the hold, so the first frame of a run can get both the leap and the
    // running force. Both act in the body's own frame and push the way the spin has left the cat.
    if (in.keyPressed(row.key)) {
        w.create<objDirt>(x, y);
        ph.applyLocalImpulse(body, {0, kDashImpulse});
    }
    if (in.keyHeld(row.key)) {
        ph.applyLocalForce(body, {0, kRunForce});
        ph.setFixedRotation(body, true);
        setSprite(row.run);
        imageSpeed = row.runSpeed;
        // The two cats of a team share this sound. The test keeps the second runner from starting
        // it over; if one cat's release stops it, the other finds it silent at its next step and
        // starts it again.
        if (!w.sound().isPlaying(row.runSound)) {
            w.sound().play(row.runSound, true);
            w.sound().setPitch(row.runSound, row.pitch);
        }
    } else {
        // At 7 degrees a frame a full turn takes a little over 51 frames.
        ph.setRotation(body, ph.rotation(body) + row.turn);
    }
    if (in.keyReleased(row.key)) {
        ph.setFixedRotation(body, false);
        ph.setVelocity(body, {0, 0});
        w.sound().stop(row.runSound);
        setSprite(row.stand);
        imageSpeed = 0;
    }
}

template <int N> void FootballCat<N>::onEndStep() {
    faceBody(*this);
}

template <int N> void FootballCat<N>::onCollision(rt::Instance& other) {
    rt::World& w = world();
    if (other.kind() == rt::kindOf<objFootballPixel>()) {
        if (!w.sound().isPlaying("sfxBall")) w.sound().play("sfxBall");
    } else if (other.kind() == rt::kindOf<objFootballWall>()) {
        // Only a bump: a cat that stays against the edge, or slides from one
        // piece of it onto the next, is quiet.
        const bool begins = w.frame() - lastOnEdge_ > kClearOfEdge;
        lastOnEdge_ = w.frame();
        if (begins && !w.sound().isPlaying("sfxHitFootball")) w.sound().play("sfxHitFootball");
    }
}

template <int N> void FootballCat<N>::onDraw() {
    // The mark lies on the grass ahead of the spinning cat, under it.
    if (play == 1 && body >= 0 && !world().input().keyHeld(kCats[N].key)) {
        const rt::Vec2 f = physicsOf(*this).facing(body);
        // Looked up once: the table's sprites stay where they are for the whole run.
        static const rt::Sprite& mark = rt::sprites().get(kCats[N].aimMark);
        world().drawSprite(mark, 0, x + f.x * kAimMarkReach, y + f.y * kAimMarkReach, 1, 1, angle);
    }
    drawSelf();
}

template struct FootballCat<0>;
template struct FootballCat<1>;
template struct FootballCat<2>;
template struct FootballCat<3>;

// ---- the ball -------------------------------------------------------------------

void objFootballPixel::onCreate() {
    rt::BodyDesc d;
    d.shape = rt::Shape::Circle;
    d.x = x;
    d.y = y;
    d.radius = kBallRadius;
    d.density = kBallDensity;
    d.linearDamping = kBallDamping;
    d.friction = 0.2;
    d.restitution = kBallBounce;
    d.angularDamping = 1;
    d.bullet = true;
    body = physicsOf(*this).create(d, kind(), this);
    xx = x;
    yy = y;
    play = 1;
}

void objFootballPixel::onCollision(rt::Instance& other) {
    rt::World& w = world();
    if (other.kind() == rt::kindOf<objGoal>()) {
        // The ball can go on touching the net until the reset, so this test keeps one goal to one
        // point.
        if (play != 1) return;
        const double goal = static_cast<objGoal&>(other).type;
        play = 0;
        physicsOf(*this).setFixedRotation(body, true);
        timer[0] = 60;
        w.sound().play("sfxGoal2", true);
        const bool four = fourPlayers(w);
        if (goal == 0) {
            // The type is set before the banner is created, because the banner's onCreate reads it
            // to choose its frame and turn.
            type = 0;
            G(w).p2score += 1;
            w.create<objGoalScored>(712, 384).setSprite("sprPixelGoalBlue");
            // With four players an even draw picks which of the two blue players celebrates.
            // `four` is tested first, so a match of two draws no random number.
            if (four && w.random().integer(0, 1) == 0)
                w.create<objPlayer4Party>(512, 384);
            else
                w.create<objPlayer2Party>(512, 384);
        }
        if (goal == 1) {
            type = 1;
            G(w).p1score += 1;
            w.create<objGoalScored>(312, 384).setSprite("sprPixelGoalRed");
            if (four && w.random().integer(0, 1) == 0)
                w.create<objPlayer3Party>(512, 384);
            else
                w.create<objPlayer1Party>(512, 384);
        }
    } else if (other.kind() == rt::kindOf<objFootballWall>()) {
        // A small push away from the edge, on each axis on its own.
        for (const rt::Touch& t : physicsOf(*this).touching()) {
            if ((t.a != this || t.b != &other) && (t.b != this || t.a != &other)) continue;
            // Only the signs of the offset count, not its size. A ball at x 20 touching the left
            // edge at x 0, level with its middle, gets 0.1 to the right and nothing along y; on a
            // slanted face it gets 0.1 on both axes.
            physicsOf(*this).applyImpulseAt(
                body, {kNudge * sgn(x - t.point.x), kNudge * sgn(y - t.point.y)}, t.point);
            break;
        }
    }
}

void objFootballPixel::onTimer(int index) {
    if (index != 0) return;
    rt::World& w = world();
    rt::Physics& ph = physicsOf(*this);
    w.sound().play("sfxFlute");
    play = 1;
    ph.setFixedRotation(body, false);
    // Body and instance are both moved, so the two agree at once. Rotation is left alone: the cats
    // restart facing wherever they had turned.
    forEachCat(w, [&](auto& cat) {
        ph.setPosition(cat.body, {cat.xx, cat.yy});
        ph.setVelocity(cat.body, {0, 0});
        cat.x = cat.xx;
        cat.y = cat.yy;
    });
    ph.setPosition(body, {xx, yy});
    ph.setVelocity(body, {0, 0});
    x = xx;
    y = yy;
}

void objFootballPixel::onEndStep() {
    faceBody(*this);
}

// ---- goals, banners ---------------------------------------------------------------

void objGoal::onCreate() {
    type = 0;
    imageSpeed = 0;
    // The net is a sensor: the ball rolls in, scores, and stops at the
    // pitch's edge behind it.
    rt::BodyDesc d;
    d.type = rt::BodyType::Static;
    d.sensor = true;
    d.x = x;
    d.y = y;
    // For a goal at x 40 the net spans 10 to 70, so a ball of radius 20 scores once its middle
    // comes left of about 90; it need not be fully inside.
    d.width = 60;
    d.height = 170;
    body = physicsOf(*this).create(d, kind(), this);
}

void objGoalScored::onCreate() {
    rt::World& w = world();
    imageSpeed = 0;
    // The turn takes 45 frames and the banner stands 15 more. Its end also stops the goal sound,
    // which the ball started.
    timer[0] = 60;
    const objFootballPixel* ball = w.first<objFootballPixel>();
    if (ball && ball->type == 0) {
        imageIndex = 1;
        w.tween(*this, rt::TweenProperty::Angle, 0, 180, 45, rt::Ease::Banner);
    } else if (ball && ball->type == 1) {
        imageIndex = 0;
        w.tween(*this, rt::TweenProperty::Angle, 0, -180, 45, rt::Ease::Banner);
    }
}

void objGoalScored::onTimer(int index) {
    if (index != 0) return;
    world().sound().stop("sfxGoal2");
    destroy();
}

void objGoalPixel::onCreate() {
    imageSpeed = 0.3;
    timer[0] = 60;
}

void objGoalPixel::onTimer(int index) {
    if (index != 0) return;
    world().sound().stop("sfxGoal2");
    destroy();
}

// ---- the pitch --------------------------------------------------------------------

void startPitch(rt::World& w) {
    rt::Physics& ph = *w.physics();
    const rt::KindId ball = rt::kindOf<objFootballPixel>(), wall = rt::kindOf<objFootballWall>();
    // No pair joins two cats, so they pass through each other, and none joins a cat to a goal, so
    // the nets do not notice them.
    for (const rt::KindId cat : {rt::kindOf<objFootball1>(), rt::kindOf<objFootball2>(),
                                 rt::kindOf<objFootball3>(), rt::kindOf<objFootball4>()}) {
        ph.allowContact(cat, ball);
        ph.allowContact(cat, wall);
    }
    ph.allowContact(ball, rt::kindOf<objGoal>());
    ph.allowContact(ball, wall);
    // The edges have no onCreate to make a body; their scale and angle are set by the room's
    // placement and read here. A scale of 2.4 gives a side of 240 px.
    for (objFootballWall* edge : w.all<objFootballWall>()) {
        // A block of 100 px stood at its centre, scaled and turned to the
        // piece of edge it stands for.
        rt::BodyDesc d;
        d.type = rt::BodyType::Static;
        d.x = edge->x;
        d.y = edge->y;
        d.width = 100 * edge->xscale;
        d.height = 100 * edge->yscale;
        d.rotation = -edge->angle;
        d.friction = 0.1;
        edge->body = ph.create(d, edge->kind(), edge);
    }
}

} // namespace game
