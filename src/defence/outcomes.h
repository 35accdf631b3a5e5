#pragma once
// What a defence level shows when it ends: the level-complete and
// game-complete panels with their buttons, the loss screen, and balloons.

#include "runtime/instance.h"

namespace game {

// Over the level and its HUD: balloons, then the panels, then their buttons.
inline constexpr int kDepthBalloon = -150;
inline constexpr int kDepthPanel = -200;
inline constexpr int kDepthPanelButton = -210;

// The two completion panels: one design, a row of differences each.
struct CompletionRow {
    const char* kind;
    const char* sprite;
    bool next;     // a next-level button; otherwise a share picture in its place
    bool balloons; // a balloon every 10 frames
};
inline constexpr CompletionRow kCompletions[] = {
    {"objLevelComplete", "sprLevelComplete", true, false},
    {"objGameComplete", "sprGameComplete", false, true},
};

template <int N> struct CompletionScreen : rt::Instance {
    static constexpr const char* kName = kCompletions[N].kind;
    CompletionScreen() {
        setSprite(kCompletions[N].sprite);
        depth = kDepthPanel;
    }
    void onCreate() override;
    void onTimer(int index) override;
};
using objLevelComplete = CompletionScreen<0>;
using objGameComplete = CompletionScreen<1>;

inline constexpr int kBalloonEvery = 10; // frames

// The loss screen: the lose sound, one ad break, and back to the level select.
struct objEnding : rt::Instance {
    objEnding() {
        setSprite("sprEnding");
        depth = kDepthPanel;
    }
    void onCreate() override;
    void onTimer(int index) override;
};

struct objHome : rt::Instance {
    objHome() {
        setSprite("sprHomeButton");
        depth = kDepthPanelButton;
    }
    void onCreate() override { imageSpeed = 0; }
    void onTap() override;
};

struct objNext : rt::Instance {
    objNext() {
        setSprite("sprNext");
        depth = kDepthPanelButton;
    }
    void onTap() override;
};

// A share picture that names no network; it does nothing.
struct objFacebook : rt::Instance {
    objFacebook() {
        setSprite("sprShare");
        depth = kDepthPanelButton;
    }
};

// A balloon rises from the bottom edge, wherever it was made, and is gone
// once it has left the room.
struct objBalloon : rt::Instance {
    objBalloon() {
        setSprite("sprBalloon1");
        depth = kDepthBalloon;
    }
    void onCreate() override;
    void onOutsideRoom() override { destroy(); }
};

} // namespace game
