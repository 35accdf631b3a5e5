/*
 * Takes the player from launch to the select room. The intro runs on three timers set together, at
 * 30, 60 and 90 frames, so their order comes from their values alone. The launch count is kept in
 * the ini file, and its result stays in the globals as rate.
 */
#include "shell/startup.h"

#include "runtime/ini_store.h"
#include "shell/globals.h"
#include "shell/rooms.h"

namespace game {

void init_reclame::onCreate() {
    world().setOverlaySize(rt::kCanvasWidth, rt::kCanvasHeight);
    world().ads().init(G(*this).settings.adGameId, false);
    G(*this).playtime = 2;
}

int countLaunch(rt::World& world) {
    Globals& g = G(world);
    rt::IniStorage& ini = world.ini();
    ini.open("game.ini");
    g.rating = ini.read("rating", "rating", 0) + 1;
    // A stored 7 becomes 8 here, so 0 is saved and the next launch counts 1 again.
    if (g.rating > 7) {
        g.rating = 0;
        ini.write("rating", "rating", g.rating);
        ini.close();
        return 1;
    }
    ini.write("rating", "rating", g.rating);
    ini.close();
    return 0;
}

void objIntro::onCreate() {
    setSprite("sprIntro");
    imageSpeed = 0;
    G(*this).rate = 0;
    timer[0] = 30;
    timer[1] = 60;
    timer[2] = 90;
    if (rt::Power::isMobile()) world().power().setPowerSaving(false);
    G(*this).rate = countLaunch(world());
}

void objIntro::onStep() {
    // Stops at the first y of 384 or more, up to 14 px past it.
    if (y < 384) y += 15;
}

void objIntro::onTimer(int index) {
    switch (index) {
    case 0:
        world().sound().play("sfxMiauw");
        break;
    case 1:
        setHspeed(-60);
        break;
    case 2:
        world().goTo(rmSelect);
        break;
    default:
        break;
    }
}

void objBanner::onCreate() {
    world().ads().show("video");
}

} // namespace game
