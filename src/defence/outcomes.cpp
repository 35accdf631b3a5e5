/*
 * Handles what follows a won or lost level. A completion screen lays out its buttons by its row in
 * kCompletions and may release balloons until a button changes the room; objEnding returns to the
 * level select by itself after 5 frames.
 */
#include "defence/outcomes.h"

#include "runtime/world.h"
#include "shell/cat_victory.h"
#include "shell/rooms.h"
#include "shell/startup.h"

namespace game {

template <int N> void CompletionScreen<N>::onCreate() {
    rt::World& w = world();
    const double cx = w.roomDef().width / 2.0, cy = w.roomDef().height / 2.0;
    // Must come before the song starts below, or it would silence it.
    w.sound().stopAll();
    y -= 100;
    w.create<objCatVictory>(cx, 700);
    w.create<objHome>(cx - 100, cy + 75);
    if (kCompletions[N].next)
        w.create<objNext>(cx + 100, cy + 75);
    else
        w.create<objFacebook>(cx + 100, cy + 75);
    w.sound().play("sfxSelectSong");
    if (kCompletions[N].balloons) timer[0] = kBalloonEvery;
}

template <int N> void CompletionScreen<N>::onTimer(int index) {
    if (index != 0 || !kCompletions[N].balloons) return;
    world().template create<objBalloon>(x, y);
    timer[0] = kBalloonEvery;
}

// The members are defined in this file, so a further row needs its own instantiation here to link.
template struct CompletionScreen<0>;
template struct CompletionScreen<1>;

void objEnding::onCreate() {
    rt::World& w = world();
    // A lose sound already playing is not started twice; the level select lets it play out.
    if (!w.sound().isPlaying("sfxLose")) w.sound().play("sfxLose");
    timer[0] = 5;
    w.create<objBanner>(x, y);
}

void objEnding::onTimer(int index) {
    if (index == 0) world().goTo(rmGame4Select);
}

void objHome::onTap() {
    world().sound().play("sfxClick");
    world().goTo(rmSelect);
}

void objNext::onTap() {
    world().sound().play("sfxClick");
    world().next();
}

// Replaces the position given at creation: each balloon starts at the room's bottom edge and rises
// 12 pixels a frame.
void objBalloon::onCreate() {
    rt::World& w = world();
    x = w.random().real(100, 924);
    y = w.roomDef().height;
    setSprite(w.random().choose({"sprBalloon1", "sprBalloon2", "sprBalloon3"}));
    imageSpeed = 0.3;
    setVspeed(-12);
}

} // namespace game
