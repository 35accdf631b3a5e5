#include "runtime/room_art.h"

#include <unordered_set>

namespace rt {

const RoomArt* findRoomArt(const ArtPlan& plan, std::string_view room) {
    for (const RoomArt& r : plan.rooms)
        if (room == r.room) return &r;
    return nullptr;
}

ArtSets artFor(const ArtPlan& plan, std::string_view room) {
    ArtSets out;
    std::unordered_set<const Sprite*> seen;
    auto add = [&](std::vector<const Sprite*>& into, const char* name) {
        const Sprite* s = sprites().find(name);
        if (s && seen.insert(s).second) into.push_back(s);
    };
    const RoomArt* here = findRoomArt(plan, room);
    if (here) {
        for (const char* name : here->sprites) add(out.now, name);
        for (const char* name : here->later) add(out.now, name);
    }
    for (const char* name : plan.everywhere) add(out.now, name);
    if (here)
        for (const GrownSprite& g : here->grown)
            if (const Sprite* s = sprites().find(g.sprite); s && g.largest > 1)
                out.grown.push_back({s, g.largest});
    if (here)
        for (const char* next : here->leadsTo)
            if (const RoomArt* there = findRoomArt(plan, next))
                for (const char* name : there->sprites) add(out.soon, name);
    return out;
}

} // namespace rt
