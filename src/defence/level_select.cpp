#include "defence/level_select.h"

#include "runtime/ini_store.h"
#include "runtime/world.h"

namespace game {

template <int N> void LevelButton<N>::onCreate() {
    rt::World& w = world();
    const LevelRow& row = kLevels[N];
    if (!row.key) {
        // Entering the level select silences what played before, except a
        // lose sound that is still playing out after a lost level.
        if (!w.sound().isPlaying("sfxLose")) w.sound().stopAll();
        imageSpeed = 0;
        imageIndex = row.openFrame;
        return;
    }
    imageSpeed = 0;
    rt::IniStorage& ini = w.ini();
    ini.open(kLevelFile);
    const double value = ini.read(kLevelSection, row.key, 0);
    ini.close();
    imageIndex = value > 0 ? row.openFrame : row.lockedFrame;
}

template <int N> void LevelButton<N>::onTap() {
    // A locked button ignores the tap and says nothing.
    if (frame() != kLevels[N].openFrame) return;
    world().goTo(kLevels[N].room);
}

template struct LevelButton<0>;
template struct LevelButton<1>;
template struct LevelButton<2>;
template struct LevelButton<3>;
template struct LevelButton<4>;

void unlockLevel(rt::World& world, const char* key) {
    rt::IniStorage& ini = world.ini();
    ini.open(kLevelFile);
    ini.write(kLevelSection, key, 1);
    ini.close();
}

} // namespace game
