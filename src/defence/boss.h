#pragma once
// The boss level: a robot cat slides in and fires a rocket every 130 frames;
// a tapped rocket flies back and strikes it. Ten strikes set off its chain of
// explosions; ten arrivals at the house lose the level.

#include "runtime/instance.h"

namespace game {

inline constexpr double kRocketDamage = 10; // percent, on the house or the robot cat
inline constexpr double kSlideIn = 200;     // pixels the figure slides in from the left
inline constexpr double kSlideStep = 2;     // pixels a frame
inline constexpr double kRecoil = 20;       // pixels a shot throws the cat and its ear back
inline constexpr double kReturnSpeed = 70;  // pixels a frame towards the robot cat
inline constexpr double kReturnPush = 20;   // pixels a returned rocket first moves right each frame

// The fight's controller: the two integrities, the HUD, the view's shake.
struct objSpawnerLvl5 : rt::Instance {
    double hp = 100;     // the robot cat's integrity, percent
    double baseHP = 100; // the house's integrity, percent
    objSpawnerLvl5();
    void onCreate() override;
    void onBeginStep() override;
    void onDraw() override;
};

// The robot cat, its near ear and its glowing eyes slide in together; the
// cat and the ear recoil at each shot.
struct objRobotCat : rt::Instance {
    double smoke = 10; // explosions still to come at its defeat, plus one
    objRobotCat() { setSprite("sprRobotCat"); }
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
};
struct objRobotEar : rt::Instance {
    objRobotEar() { setSprite("sprRobotEar"); }
    void onCreate() override;
    void onStep() override;
};
struct objRocketEyes : rt::Instance {
    objRocketEyes() { setSprite("sprRocketEyes"); }
    void onCreate() override;
    void onStep() override;
    void onTimer(int index) override;
};

// The two rockets: one design, a row of differences each.
struct RocketRow {
    const char* kind;
    const char* sprite;
    const char* path;
    double speed; // pixels per frame along the path
};
inline constexpr RocketRow kRockets[] = {
    {"objRocket", "sprRocket", "pGame4Rocket", 15},
    {"objRocket1", "sprRocket1", "pGame4Rocket1", 25},
};

template <int N> struct Rocket : rt::Instance {
    static constexpr const char* kName = kRockets[N].kind;
    double pathfollow = 1; // 1 on its path, 0 once sent back
    Rocket();
    void onCreate() override;
    void onStep() override;
    void onCollision(rt::Instance& other) override;
};
using objRocket = Rocket<0>;
using objRocket1 = Rocket<1>;

// Touch points 0 to 4 send a rocket back inside a square of half-size 64.
inline constexpr int kRocketTouchPoints = 5;
inline constexpr double kRocketHalf = 64;

// The puffs: a rocket's launch, a strike or blast on the robot cat, and a
// rocket's hit on the house.
struct objSmokeWit : rt::Instance {
    objSmokeWit() { setSprite("sprSmokeWit"); }
    void onCreate() override { imageSpeed = 0.3; }
    void onAnimationEnd() override { destroy(); }
};
struct objSmoke1 : rt::Instance {
    objSmoke1();
    void onCreate() override;
    void onAnimationEnd() override { destroy(); }
};
// Shows its six pictures once, at the sprite's own pace, and is gone.
struct objSmokeYellow : rt::Instance {
    objSmokeYellow() { setSprite("sprSmokeYellow"); }
    void onAnimationEnd() override { destroy(); }
};

} // namespace game
