#pragma once
// Which pictures each room may draw and which rooms it leads to, so that a
// window keeps only the art of the room on screen and of the rooms one step
// away. The game gives the table (data only); a room or a sprite it does not
// name still draws, its art made when it is first drawn.

#include <string_view>
#include <vector>

#include "runtime/sprite.h"

namespace rt {

// A picture that a room draws larger than the sprite table's size, and the
// largest scale it reaches there: its art is made that large, so that it is
// as sharp at the top of its growth as anything else on screen.
struct GrownSprite {
    const char* sprite;
    double largest;
};

// A picture of which the room draws only some frames (a wave level's own
// season of the foreground): its other frames are not made for the room.
struct SomeFrames {
    const char* sprite;
    std::vector<int> frames;
};

struct RoomArt {
    const char* room;
    std::vector<const char*> sprites; // what the room may draw from its start, backdrop first
    std::vector<const char*> later;   // what it draws only some seconds after its start
    std::vector<const char*> leadsTo; // the rooms it can change to
    std::vector<GrownSprite> grown = {};
    std::vector<SomeFrames> frames = {};
};

struct ArtPlan {
    std::vector<const char*> everywhere; // pictures that stay whatever the room
    std::vector<RoomArt> rooms;
};

// The art to hold while `room` is on screen: `now` is the room's own (both
// lists) and the plan's everywhere pictures, `soon` what the rooms it leads
// to draw from their start (without those already in `now`), `grown` the
// pictures of `now` that the room draws larger than 1, `frames` the pictures
// of which only some frames are held: those that the room on screen and the
// rooms ahead draw, together, when every one of them that holds the picture
// names its frames. Names the sprite table lacks are left out. A room that
// leads to one room only has `soonWhole` set: it has one way on, and what
// lies ahead there is held as large as that room first draws it.
struct ArtGrowth {
    const Sprite* sprite;
    double largest;
};
struct ArtFrames {
    const Sprite* sprite;
    std::vector<int> frames; // ascending
};
struct ArtSets {
    std::vector<const Sprite*> now, soon;
    std::vector<ArtGrowth> grown;
    std::vector<ArtFrames> frames;
    bool soonWhole = false;
};
ArtSets artFor(const ArtPlan& plan, std::string_view room);

// The room's entry, or null.
const RoomArt* findRoomArt(const ArtPlan& plan, std::string_view room);

} // namespace rt
