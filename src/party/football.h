#pragma once
// Cat football: two or four cats on a pitch seen from above, bodies of the
// room's physics world. A key up spins its cat, a press dashes, a held key
// runs, letting go stops dead. A clock of a little under two minutes, goals
// with a banner and a celebration, and the kick-off reset 60 frames later.

#include "runtime/input.h"
#include "runtime/instance.h"

namespace game {

// The feel of the pitch, in the physics world's units at 32 pixels a metre.
// A cat is a disc of 30 px and 25 kg. The dash of 800 throws it off at
// 32 m/s, and the running force of 1200 against a damping of 4 holds it near
// 12 m/s: a press is a leap of well over twice the running speed, worn off
// in a quarter of a second, which carries the cat about 150 px further than
// running would. (The leap over the run is two thirds of the damping,
// whatever the weight; the weight then sets the running speed.) A dash with
// the key held crosses half the pitch in about a second.
// The ball is a light one of 50 g: whatever hits it, a cat of 25 kg throws it
// off at up to about one and a half times its own speed, and the nudge of
// 0.1 off an edge starts it at 2 m/s, so that a ball come to rest against an
// edge or in a nook rolls 100 px or more back onto the pitch. With a damping
// of 0.6 a ball run into rolls on, off the edges, for a few seconds.
inline constexpr double kCatRadius = 30, kCatDensity = 9, kCatDamping = 4;
inline constexpr double kBallRadius = 20, kBallDensity = 0.04, kBallDamping = 0.6;
inline constexpr double kBallBounce = 0.6;
inline constexpr double kDashImpulse = 800, kRunForce = 1200, kNudge = 0.1;
inline constexpr double kTurnPerFrame = 7; // degrees while the key is up
// While its key is up, a cat shows where it faces: a mark in its team's
// colour this far ahead of its middle, beyond its whiskers.
inline constexpr double kAimMarkReach = 66;
// Frames a cat must be clear of the edge before touching it again is a bump.
inline constexpr long kClearOfEdge = 3;

// The walls that close off the corner keys (the room's layout): from each key
// square's inner corner a slanted face runs out to the end edge, ending this
// far beyond the square, and one to the side edge, ending short of the goal
// mouth (its posts stand 85 px either side of the middle).
inline constexpr double kCornerAlongEnd = 160, kCornerAlongSide = 40, kCornerDepth = 120;

// The match controller and the second clock: one design.
struct ClockRow {
    const char* kind;
    bool turned;   // for the far side
    bool controls; // creates the cats, blows the whistle, opens the result
};
inline constexpr ClockRow kFootballClocks[] = {
    {"objFPcontrol", false, true},
    {"objDrawScore2", true, false},
};

template <int N> struct FootballClock : rt::Instance {
    static constexpr const char* kName = kFootballClocks[N].kind;
    double running = 0;
    double seconds = 0; // a real
    double minutes = 0;
    FootballClock() { depth = -100; }
    void onCreate() override;
    void onTimer(int index) override;
    void onStep() override;
    void onDraw() override;
    void onRoomEnd() override;
};
using objFPcontrol = FootballClock<0>;
using objDrawScore2 = FootballClock<1>;

// The cats: one family.
struct CatRow {
    const char* kind;
    rt::Key key;
    bool red;             // the red team; otherwise blue
    bool withFourOnly;    // cats 3 and 4
    double turn;          // degrees a frame, clockwise when positive
    const char* run;      // run sprite
    double runSpeed;      // its animation speed
    const char* stand;    // the sprite after the key is let go
    const char* runSound; // shared by the two cats of a team
    double pitch;
    const char* aimMark; // in the team's colour
};
inline constexpr CatRow kCats[] = {
    {"objFootball1", rt::Key::U, true, false, kTurnPerFrame, "sprCat1run", 0.5, "sprCat1",
     "sfxRun2", 1.8, "sprAimRed"},
    {"objFootball2", rt::Key::I, false, false, -kTurnPerFrame, "sprCat2run", 0.2, "sprCat2",
     "sfxRun1", 1.6, "sprAimBlue"},
    {"objFootball3", rt::Key::O, true, true, kTurnPerFrame, "sprCat3run", 0.3, "sprFplayer3",
     "sfxRun2", 1.8, "sprAimRed"},
    {"objFootball4", rt::Key::P, false, true, -kTurnPerFrame, "sprFplayer4run", 0.2, "sprFplayer4",
     "sfxRun1", 1.6, "sprAimBlue"},
};

template <int N> struct FootballCat : rt::Instance {
    static constexpr const char* kName = kCats[N].kind;
    double play = 0;       // 1 from the kick-off: the cat obeys its key
    double xx = 0, yy = 0; // its kick-off spot
    FootballCat() { setSprite(kCats[N].stand); }
    void onCreate() override;
    void onStep() override;
    void onEndStep() override;
    void onCollision(rt::Instance& other) override;
    void onDraw() override;

  private:
    // The edge touches this cat in every frame it lies against it; the hit
    // sound answers only a touch that begins after the cat has been clear of
    // the edge for a few frames (a cat pressed against the edge may rock in
    // and out of touch from one frame to the next: that is no new bump).
    long lastOnEdge_ = -100; // the frame it last touched the edge
};
using objFootball1 = FootballCat<0>;
using objFootball2 = FootballCat<1>;
using objFootball3 = FootballCat<2>;
using objFootball4 = FootballCat<3>;

struct objFootballPixel : rt::Instance {
    double play = 1;       // while 1, touching a goal scores
    double xx = 0, yy = 0; // its kick-off spot
    double type = 0;       // the type of the goal it last scored in
    objFootballPixel() { setSprite("sprFootballPixel"); }
    void onCreate() override;
    void onTimer(int index) override;
    void onEndStep() override;
    void onCollision(rt::Instance& other) override;
};

// A goal: type 0 counts for blue, type 1 for red.
struct objGoal : rt::Instance {
    double type = 0;
    objGoal() { setSprite("sprGoal"); }
    void onCreate() override;
};

// The pitch's edge: cats bump into it (their hit sound), and the ball is
// nudged off it. It has no behaviour of its own.
// Placed by its centre, scaled from a 100 px block to the edge it stands for.
struct objFootballWall : rt::Instance {
    objFootballWall() {
        setSprite("sprPitchEdge");
        visible = false;
    }
};

// The goal banner, turning half a turn on the banner's curve.
struct objGoalScored : rt::Instance {
    objGoalScored() {
        setSprite("sprPixelGoalBlue");
        depth = -60;
    }
    void onCreate() override;
    void onTimer(int index) override;
};

// A second banner kind that nothing in the game creates.
struct objGoalPixel : rt::Instance {
    objGoalPixel() {
        setSprite("sprGoalPixel");
        depth = -60;
    }
    void onCreate() override;
    void onTimer(int index) override;
};

// The dust where a cat dashes: two frames.
struct objDirt : rt::Instance {
    objDirt() {
        setSprite("sprDirt");
        depth = 5;
    }
    void onCreate() override { timer[0] = 2; }
    void onTimer(int) override { destroy(); }
};

// The celebrations at the centre after a goal: one family, 60 frames each.
inline constexpr const char* kCelebrations[] = {"objPlayer1Party", "objPlayer2Party",
                                                "objPlayer3Party", "objPlayer4Party"};
inline constexpr const char* kCelebrationLooks[] = {"sprPlayer1Party", "sprPlayer2Party",
                                                    "sprPlayer3Party", "sprPlayer4Party"};
template <int N> struct Celebration : rt::Instance {
    static constexpr const char* kName = kCelebrations[N];
    Celebration() {
        setSprite(kCelebrationLooks[N]);
        depth = -50;
    }
    void onCreate() override {
        imageSpeed = 0.1;
        timer[0] = 60;
    }
    void onTimer(int) override { destroy(); }
};
using objPlayer1Party = Celebration<0>;
using objPlayer2Party = Celebration<1>;
using objPlayer3Party = Celebration<2>;
using objPlayer4Party = Celebration<3>;

// Everything of the pitch that the physics world needs once the room stands:
// the contact pairs and the walls' bodies. The football room's set-up.
void startPitch(rt::World& world);

} // namespace game
