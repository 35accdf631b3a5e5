#pragma once
// The sound board: six buttons of cat sounds. Only one button sounds at a
// time, and a button is greyed exactly while its sound plays.

#include "runtime/instance.h"
#include "runtime/world.h"

namespace game {

struct SoundButtonRow {
    const char* kind;
    const char* sprite;
    const char* sound;
    const char* alongside; // a second sound started with the first, or nullptr
    bool loop;
    int priority;
};
inline constexpr SoundButtonRow kSoundButtons[] = {
    {"objSound", "sprSound0", "musicForcats", "sfxCatPurr", true, 2},
    {"objSound1", "sprSound1", "sfxCatPurr2", nullptr, false, 2},
    {"objSound2", "sprSound2", "sfxCatcall", nullptr, false, 2},
    {"objSound3", "sprSound3", "sfxWhistle", nullptr, false, 1},
    {"objSound4", "sprSound4", "sfxKittenpurr", nullptr, false, 2},
    {"objSound5", "sprSound5", "sfxMouseSoundLong", nullptr, false, 1},
};

inline constexpr rt::Color kSoundPlayingTint{128, 128, 128};

template <int N> struct SoundButton : rt::Instance {
    static constexpr const char* kName = kSoundButtons[N].kind;
    static constexpr const SoundButtonRow& row = kSoundButtons[N];
    SoundButton() { setSprite(row.sprite); }
    // The grey follows the sound itself, so a sound played once lets its
    // button turn white again when it ends.
    void onStep() override {
        tint = world().sound().isPlaying(row.sound) ? kSoundPlayingTint : rt::kWhite;
    }
    // Every tap starts afresh: the board never plays two buttons at once.
    void onTap() override {
        rt::Sound& sound = world().sound();
        sound.stopAll();
        sound.play(row.sound, row.loop, row.priority);
        if constexpr (row.alongside != nullptr) sound.play(row.alongside, row.loop, row.priority);
    }
};
using objSound = SoundButton<0>;
using objSound1 = SoundButton<1>;
using objSound2 = SoundButton<2>;
using objSound3 = SoundButton<3>;
using objSound4 = SoundButton<4>;
using objSound5 = SoundButton<5>;

} // namespace game
