#include "defence/waves.h"

#include <algorithm>

#include "content/tables.h"
#include "defence/boss.h"
#include "defence/level_select.h"
#include "defence/outcomes.h"
#include "runtime/real.h"
#include "runtime/world.h"
#include "shell/catch_test.h"
#include "shell/hud.h"
#include "shell/rooms.h"

namespace game {
namespace {

// The look of the level being played: 0 spring to 4 night.
int seasonOf(const rt::World& w) {
    return std::clamp(w.room() - rmGame4lvl1, 0, 4);
}

// What every level controller does first.
void openLevel(rt::Instance& controller) {
    rt::World& w = controller.world();
    w.sound().stopAll();
    w.create<objGame4fg>(0, 0);
    w.create<objFg1>(w.roomDef().width, 0);
    w.random().reseed();
}

int drawKind(rt::World& w, int normal, int hard) {
    if (hard == 0) return 0;
    if (normal == 0) return 1;
    return w.random().integer(1, normal + hard) > normal ? 1 : 0;
}

void release(rt::World& w, int kind, double x, double y) {
    if (kind == 0)
        w.create<objMouseGame4>(x, y);
    else
        w.create<objMouseHard>(x, y);
}

// The house falls at 0 or below: one loss screen, and the controller goes.
void lossTest(rt::Instance& controller) {
    rt::World& w = controller.world();
    const objGame4Control* house = w.first<objGame4Control>();
    if (!house || house->baseHP > 0 || w.exists<objEnding>()) return;
    w.create<objEnding>(controller.x, controller.y);
    controller.destroy();
}

void drawHud(rt::World& w, double wave) {
    if (!w.textSeen()) return;
    const objGame4Control* house = w.first<objGame4Control>();
    const double half = w.roomDef().width / 2.0;
    drawHudText(w, font0, "Wave : " + scoreText(wave), half + 280, 8, rt::kWhite, rt::HAlign::Left,
                rt::VAlign::Top);
    drawHudText(w, font0, "House integrity : " + scoreText(house ? house->baseHP : 0) + "%",
                half + 8, 8, rt::kWhite, rt::HAlign::Left, rt::VAlign::Top);
}

void winLevel(rt::Instance& controller, const char* key) {
    rt::World& w = controller.world();
    if (w.exists<objLevelComplete>()) return;
    w.create<objLevelComplete>(w.roomDef().width / 2.0, w.roomDef().height / 2.0);
    unlockLevel(w, key);
    controller.destroy();
}

} // namespace

// ---- the house ----------------------------------------------------------------------

int houseDamageStep(double integrity) {
    if (integrity >= 100) return 0;
    if (integrity > 50) return 1;
    if (integrity > 0) return 2;
    return 3;
}

// The boss fight keeps the house's integrity itself, and its controller goes
// at the start of the frame after the deciding arrival: what it counted at
// the end of its last frame is what the house goes on showing.
void objGame4Control::onEndStep() {
    if (const objSpawnerLvl5* fight = world().first<objSpawnerLvl5>()) {
        fightIntegrity_ = fight->baseHP;
        inFight_ = true;
    }
}

void objGame4Control::onDraw() {
    drawSelf();
    const int step = houseDamageStep(inFight_ ? fightIntegrity_ : baseHP);
    // Looked up once: the table's sprites stay where they are for the whole run.
    static const rt::Sprite& damage = rt::sprites().get("sprHouseDamage");
    if (step > 0) world().drawSprite(damage, step - 1, x, y, xscale, yscale, angle, tint, alpha);
}

// ---- attackers -------------------------------------------------------------------

template <int N> void Attacker<N>::onCreate() {
    const AttackerRow& row = kAttackers[N];
    if constexpr (kAttackers[N].otherLook != nullptr)
        if (world().random().integer(0, 1) == 1) setSprite(kAttackers[N].otherLook);
    imageSpeed = 0.3;
    startPath(row.path, row.speed, rt::PathEnd::Stop, true);
}

template <int N> void Attacker<N>::onStep() {
    rt::World& w = world();
    angle = direction();
    if (rt::atLeast(pathPosition, 1)) {
        destroy();
        for (objGame4Control* house : w.all<objGame4Control>()) house->baseHP -= kArrivalDamage;
    }
    // An attacker that arrives in the frame of a touch still leaves its puff.
    catchTest(*this, CatchTest{kAttackerTouchPoints, kAttackerHalf}, [&] {
        w.sound().play("sfxMousehit");
        w.create<objSmoke2>(x, y);
        destroy();
    });
}

template struct Attacker<0>;
template struct Attacker<1>;

void objGame4fg::onCreate() {
    imageSpeed = 0;
    imageIndex = seasonOf(world());
}

void objFg1::onCreate() {
    imageSpeed = 0;
    imageIndex = seasonOf(world());
}

// ---- wave controllers ------------------------------------------------------------

template <int N> void WaveController<N>::onCreate() {
    const WaveRow& row = kWaves[N];
    openLevel(*this);
    level = 1;
    lastLevel = row.waves;
    spawnNumber = row.firstSize;
    coolTime = row.coolTime;
    cooldown = row.firstCooldown;
    spawnType = drawKind(world(), row.firstNormal, row.firstHard);
}

template <int N> void WaveController<N>::onBeginStep() {
    rt::World& w = world();
    const WaveRow& row = kWaves[N];
    if (level > lastLevel) {
        winLevel(*this, row.unlocks);
        return;
    }
    if (spawnNumber > 0) {
        if (cooldown > 0) {
            cooldown -= 1;
        } else {
            release(w, spawnType, x, y);
            spawnNumber -= 1;
            cooldown = coolTime;
        }
    } else if (!w.exists<objMouseGame4>() && !w.exists<objMouseHard>()) {
        // The wave has ended: the next one's size and kind are drawn now.
        level += 1;
        spawnNumber = row.laterMin == row.laterMax ? row.laterMin
                                                   : w.random().integer(row.laterMin, row.laterMax);
        cooldown = row.laterCooldown;
        spawnType = drawKind(w, row.laterNormal, row.laterHard);
    }
    lossTest(*this);
}

template <int N> void WaveController<N>::onDraw() {
    drawHud(world(), level);
}

template struct WaveController<0>;
template struct WaveController<1>;
template struct WaveController<2>;
template struct WaveController<3>;

// ---- the timed level 4 -----------------------------------------------------------

void objGame4lvl4::onCreate() {
    openLevel(*this);
    timer[0] = 10;
    timer[1] = 400;
    timer[2] = 800;
    timer[3] = 1200;
    level = 1;
}

void objGame4lvl4::onBeginStep() {
    lossTest(*this);
}

void objGame4lvl4::onTimer(int index) {
    if (index <= 2) {
        world().create<objMouseGame4>(x, y);
        level = index + 1;
    } else if (index == 3) {
        winLevel(*this, "lvl5");
    }
}

void objGame4lvl4::onDraw() {
    drawHud(world(), level);
}

} // namespace game
