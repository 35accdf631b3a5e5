#include "shell/rating.h"

#include "runtime/ini_store.h"
#include "runtime/world.h"
#include "shell/globals.h"
#include "shell/select_life.h"

namespace game {

void objRate::onCreate() {
    depth = kDepthRatePrompt;
    rt::IniStorage& ini = world().ini();
    ini.open("game.ini");
    const double done = ini.read("rating", "done", 0);
    ini.close();
    // Someone who has been to the store page once is thanked, not asked.
    if (done > 0) setSprite("sprRate1");
    click = 0;
    if (G(*this).rate == 1) {
        timer[0] = 10;
        click = 1;
    }
    imageSpeed = 0.1;
}

void objRate::onTimer(int index) {
    if (index == 0) startPath("pathRate", 1, rt::PathEnd::Stop, true);
}

void objRate::onTap() {
    if (click != 1) return;
    // The page opens outside the game; it neither waits for it nor asks how it went.
    world().web().open(G(*this).settings.storeUrl);
    rt::IniStorage& ini = world().ini();
    ini.open("game.ini");
    ini.write("rating", "done", 1);
    ini.close();
}

} // namespace game
