#pragma once
// The ways between rooms: the select screen's icons, the menus' option
// buttons, the home button and the two-finger exit.

#include <vector>

#include "runtime/room.h"
#include "runtime/world.h"
#include "shell/rooms.h"

namespace game {

// 1 when the pointer lies strictly inside the picture's box centred on (x, y).
int scr_over(rt::World& world, double x, double y, const rt::Sprite& picture);

// The select screen's icons: one design, a row of differences each.
struct IconRow {
    const char* kind;
    const char* sprite;
    RoomId target;
    bool stopsSounds;  // the party icon silences the hub before leaving
    bool stillPicture; // shown without animation
};
inline constexpr IconRow kIcons[] = {
    {"objGame1", "sprGame1", rmGame1menu, false, false},
    {"objGame2", "sprGame2", rmGame2, false, false},
    {"objGame3", "sprGame3", rmGame3menu, false, false},
    {"objGame4", "sprGame4", rmGame4Select, false, false},
    {"objMusic", "sprMusic", rmSoundMenu, false, false},
    {"objFootballSelect", "sprFootballSelect", rmGameSelect, true, true},
};

template <int N> struct SelectIcon : rt::Instance {
    static constexpr const char* kName = kIcons[N].kind;
    SelectIcon() { setSprite(kIcons[N].sprite); }
    void onCreate() override {
        if (kIcons[N].stillPicture) imageSpeed = 0;
    }
    void onTap() override {
        if (kIcons[N].stopsSounds) world().sound().stopAll();
        world().goTo(kIcons[N].target);
    }
};
using objGame1 = SelectIcon<0>;
using objGame2 = SelectIcon<1>;
using objGame3 = SelectIcon<2>;
using objGame4 = SelectIcon<3>;
using objMusic = SelectIcon<4>;
using objFootballSelect = SelectIcon<5>;

// A party-game button: type 0 cat football, type 1 whack-the-gnome.
struct objGameSelect : rt::Instance {
    double type = 0;
    objGameSelect() { setSprite("sprGameSelect"); }
    void onCreate() override;
    void onTap() override;
};

// The option button of the game menus; its frame is both its picture and its action.
struct objPlayerSelect : rt::Instance {
    objPlayerSelect() { setSprite("sprPlayerSelect"); }
    void onCreate() override { imageSpeed = 0; }
    void onTap() override;
};

struct objHomeButton : rt::Instance {
    objHomeButton() { setSprite("sprHomeButton"); }
    void onCreate() override {
        imageSpeed = 0;
        imageIndex = 0;
    }
    void onStep() override;
};

// The two-finger exit: hold the home picture, then touch the bottom-right
// corner with a second finger. A cat's single paw never leaves the game.
struct objBackGame1 : rt::Instance {
    void onDraw() override;
};
// The hold area: a ring drawn behind the home picture, so the picture stays
// clear where it stands. Every two-finger exit has one, in the cat games and
// in the party matches alike, so it also keeps the desktop's way out: there
// is one pointer there, so holding Escape for a second leaves too; a paw
// passing over a keyboard never holds one key that long.
struct objBackG1 : rt::Instance {
    int escapeHeld = 0; // frames Escape has been held
    objBackG1() {
        setSprite("sprBackHold");
        depth = 1;
    }
    void onCreate() override {
        imageSpeed = 0;
        imageIndex = 0;
    }
    void onStep() override;
};
struct objBackG12 : rt::Instance {
    // Where the second finger must land, fixed on the canvas: the
    // bottom-right corner, or in the party rooms a place outside every
    // player's key square.
    rt::Rect area{860, 604, 1024, 768};
    objBackG12() { setSprite("sprBackTarget"); }
    void onCreate() override {
        alpha = 0;
        imageSpeed = 0.3;
    }
    void onStep() override;
};

// The home controls that rooms place.
// Menus are for people: a plain home button in the top-left corner.
rt::Placement homeButton();
// Cat games: a paw never holds two places at once, so only the two-finger
// exit leaves them.
void addTwoFingerExit(std::vector<rt::Placement>& placed);
// Party rooms: the corners are the players' keys, so the hold area takes the
// home picture and stands between the two near corners, and the target
// between the two far ones.
void addPartyExit(std::vector<rt::Placement>& placed);

} // namespace game
