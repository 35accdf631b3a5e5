/*
 * Drives the select screen's moving decoration and its song. The spawner looks for its own mice in
 * the world to decide when the next group may start, so a path mouse that destroys itself at the
 * end of its path is what lets the cycle go on. The roaming mouse and the cat are driven by timer
 * 0 instead, which must be set on creation.
 */
#include "shell/select_life.h"

#include <cmath>

#include "runtime/real.h"
#include "runtime/world.h"
#include "shell/walls.h"

namespace game {

void startSelectSong(rt::World& world) {
    rt::Sound& sound = world.sound();
    if (sound.isPlaying("sfxSelectSong")) return;
    // A silent song starts clean: whatever the sound board left playing goes.
    sound.stopAll();
    sound.play("sfxSelectSong", true);
}

void objMouseSpawner::onCreate() {
    startSelectSong(world());
    world().random().reseed();
    spawnNumber = 1;
    coolTime = 40;
    cooldown = 60;
}

void objMouseSpawner::onBeginStep() {
    if (spawnNumber > 0) {
        if (cooldown > 0) {
            // A cooldown of 60 uses up 60 begin steps and the release comes in the 61st; with 40,
            // two mice start 41 frames apart.
            cooldown -= 1;
            return;
        }
        world().create<spawnType>(x, y);
        spawnNumber -= 1;
        cooldown = coolTime;
    } else if (!world().exists<spawnType>()) {
        // Rounding a real in [0, 2] gives 1, 2 or 3 mice with chances 1/4, 1/2, 1/4.
        spawnNumber = 1 + std::round(world().random().real(0, 2));
        // Replaces the cooldown the group's last mouse left behind.
        cooldown = 60;
    }
}

void objPathMouse::onCreate() {
    depth = kDepthPathMouse;
    imageSpeed = 0.2;
    sp = 4;
    startPath("pSelectscreen", sp, rt::PathEnd::Stop, true);
}

void objPathMouse::onBeginStep() {
    angle = direction();
    // The spawner waits for this: a mouse left standing at its path's end would block all later
    // groups.
    if (rt::atLeast(pathPosition, 1)) destroy();
}

objMouseSelect::objMouseSelect() {
    setSprite("sprMouseSelect");
    reactTo<objWall>();
}

void objMouseSelect::onCreate() {
    depth = kDepthRoamingMouse;
    setMotion(world().random().real(0, 360), 10);
    timer[0] = 60;
    imageSpeed = 0.3;
}

void objMouseSelect::onStep() {
    angle = direction();
}

void objMouseSelect::onTimer(int index) {
    if (index != 0) return;
    // Never standing still: only the direction changes, the speed stays 10.
    setMotion(world().random().choose({0, 45, 90, 135, 180, 225, 270, 315}), 10);
    timer[0] = 60;
    xscale = yscale = 1;
    angle = direction();
}

void objMouseSelect::onCollision(rt::Instance&) {
    world().bounceSolid(*this);
    xscale = yscale = 1;
    angle = direction();
}

void objSelectIcon::onCreate() {
    world().sound().play("sfxSelectSong", true);
}

void objCoolCat::onCreate() {
    depth = kDepthCoolCat;
    type = world().random().choose({0, 1, 2});
    timer[0] = world().random().integer(60, 300);
    imageSpeed = 0;
    imageIndex = 0;
}

void objCoolCat::onTimer(int index) {
    // Type 2 ignores its timer and so never gets a path.
    if (index != 0 || type == 2) return;
    startPath("pathCoolCat", 4, rt::PathEnd::Stop, true);
    if (type == 1) imageIndex = 1;
}

} // namespace game
